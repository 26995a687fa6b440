#include "afx.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <vntext.h>

namespace {

// Objects read inside objects: beyond this depth the data is damaged (the
// original program's 1 MB stack ended far earlier).
constexpr int kMaxReadDepth = 10000;

// Strings are read in pieces of this many units, so a damaged length costs
// no more memory than the file actually holds.
constexpr UINT kStringChunk = 64 * 1024;

constexpr int kMaxStringLength = (INT32_MAX - 64) / 4;

} // namespace

struct CArchive::Maps {
    // Storing: object or class to its index.
    std::unordered_map<const void *, DWORD> store;
    // Loading: index to object or class; index 0 is the null object.
    struct Entry {
        void *p;
        bool bClass;
        bool bHandedOut = false;  // returned again by a reference to its index
        bool bDiscarded = false;  // the object was destroyed
    };
    std::vector<Entry> load { { nullptr, false } };
    // Loading: the indexes of each object, so that an object destroyed while
    // the archive is still read (a reader that drops an empty object, an owner
    // that copies a shared part and frees it) gives no index to a dead one.
    std::unordered_multimap<const void *, size_t> slotsOf;
    // Objects the program mapped itself (MapObject) while loading.
    std::unordered_set<const void *> mappedByProgram;
    // The schema each class was stored with.
    std::unordered_map<const CRuntimeClass *, UINT> schemas;
    DWORD nMapCount = 1;
    int nReadDepth = 0;

    // The archives of this thread, newest first: an archive and the objects
    // it reads or writes belong to the thread that uses it.
    static thread_local Maps *pFirstLoading;
    Maps *pNextLoading = nullptr;
    Maps **ppLoadingList = nullptr;  // the list of the thread that reads or writes

    void AddLoaded(void *p)
    {
        slotsOf.emplace(p, load.size());
        load.push_back({ p, false });
        nMapCount++;
    }
    void Forget(const void *p) noexcept
    {
        // Storing: a later object at the same address is a new one, written
        // whole, never a reference to the one destroyed (a copy made to be
        // written and freed at once).
        if (!store.empty()) store.erase(p);
        auto [first, last] = slotsOf.equal_range(p);
        if (first == last) return;
        for (auto it = first; it != last; ++it) {
            load[it->second].p = nullptr;
            load[it->second].bDiscarded = true;
        }
        slotsOf.erase(first, last);
        mappedByProgram.erase(p);
    }
};

thread_local CArchive::Maps *CArchive::Maps::pFirstLoading = nullptr;

void CArchive::ForgetDestroyedObject(const CObject *pOb) noexcept
{
    for (Maps *m = Maps::pFirstLoading; m != nullptr; m = m->pNextLoading) m->Forget(pOb);
}

CArchive::CArchive(CFile *pFile, UINT nMode, int nBufSize, void *lpBuf)
    : m_nMode(nMode), m_pFile(pFile), m_nBufSize(static_cast<UINT>(std::max(nBufSize, 16))), m_bUserBuf(lpBuf != nullptr)
{
    if (pFile == nullptr) AfxThrowInvalidArgException();
    m_lpBufStart = m_bUserBuf ? static_cast<BYTE *>(lpBuf) : new BYTE[m_nBufSize];
    m_lpBufCur = m_lpBufStart;
    // Loading starts with an empty buffer; storing with an empty one to fill.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    try {
        m_strFileName = pFile->GetFilePath();
    } catch (CException *e) {
        e->Delete();
    }
}

CArchive::~CArchive()
{
    if (m_pFile != nullptr && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException *e) {
            e->Delete();
        }
    }
    if (!m_bUserBuf) delete[] m_lpBufStart;
    if (m_pMaps != nullptr && m_pMaps->ppLoadingList != nullptr) {
        Maps **pp = m_pMaps->ppLoadingList;
        while (*pp != nullptr && *pp != m_pMaps) pp = &(*pp)->pNextLoading;
        if (*pp == m_pMaps) *pp = m_pMaps->pNextLoading;
    }
    delete m_pMaps;
}

CArchive::Maps &CArchive::GetMaps()
{
    if (m_pMaps == nullptr) {
        m_pMaps = new Maps;
        m_pMaps->ppLoadingList = &Maps::pFirstLoading;
        m_pMaps->pNextLoading = Maps::pFirstLoading;
        Maps::pFirstLoading = m_pMaps;
    }
    return *m_pMaps;
}

void CArchive::Throw(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }
void CArchive::ThrowReadOnly() const { Throw(CArchiveException::readOnly); }
void CArchive::ThrowWriteOnly() const { Throw(CArchiveException::writeOnly); }

void CArchive::CheckCount()
{
    if (GetMaps().nMapCount >= nMaxMapCount) Throw(CArchiveException::badIndex);
}

UINT CArchive::GetObjectSchema()
{
    UINT nResult = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return nResult;
}

// ---------------------------------------------------------------------------
// Buffer

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    if (m_pFile == nullptr) Throw(CArchiveException::genericException);
    size_t nUnread = static_cast<size_t>(m_lpBufMax - m_lpBufCur);
    memmove(m_lpBufStart, m_lpBufCur, nUnread);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + nUnread;
    while (nUnread < nBytesNeeded && !m_bEndOfFile) {
        UINT nRead = m_pFile->Read(m_lpBufMax, static_cast<UINT>(m_nBufSize - nUnread));
        if (nRead == 0) m_bEndOfFile = true;
        nUnread += nRead;
        m_lpBufMax += nRead;
    }
    if (nUnread < nBytesNeeded) Throw(CArchiveException::endOfFile);
}

void CArchive::FlushBuffer()
{
    if (m_pFile == nullptr) Throw(CArchiveException::genericException);
    UINT nBytes = static_cast<UINT>(m_lpBufCur - m_lpBufStart);
    m_lpBufCur = m_lpBufStart;
    if (nBytes != 0) m_pFile->Write(m_lpBufStart, nBytes);
}

UINT CArchive::Read(void *lpBuf, UINT nMax)
{
    if (!IsLoading()) ThrowWriteOnly();
    if (nMax == 0) return 0;
    auto *pOut = static_cast<BYTE *>(lpBuf);
    UINT nTaken = std::min<UINT>(nMax, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    memcpy(pOut, m_lpBufCur, nTaken);
    m_lpBufCur += nTaken;
    UINT nLeft = nMax - nTaken;
    if (nLeft == 0 || m_bEndOfFile) return nTaken;
    if (m_pFile == nullptr) Throw(CArchiveException::genericException);
    // Whole buffers straight from the file, the rest through the buffer.
    pOut += nTaken;
    while (nLeft >= m_nBufSize) {
        UINT nRead = m_pFile->Read(pOut, nLeft - nLeft % m_nBufSize);
        if (nRead == 0) {
            m_bEndOfFile = true;
            return nMax - nLeft;
        }
        pOut += nRead;
        nLeft -= nRead;
    }
    if (nLeft > 0) {
        try {
            FillBuffer(nLeft);
        } catch (CArchiveException *e) {
            if (e->m_cause != CArchiveException::endOfFile) throw;
            e->Delete();
        }
        UINT nCopy = std::min<UINT>(nLeft, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
        memcpy(pOut, m_lpBufCur, nCopy);
        m_lpBufCur += nCopy;
        nLeft -= nCopy;
    }
    return nMax - nLeft;
}

void CArchive::EnsureRead(void *lpBuf, UINT nCount)
{
    if (Read(lpBuf, nCount) != nCount) Throw(CArchiveException::endOfFile);
}

void CArchive::Write(const void *lpBuf, UINT nMax)
{
    if (!IsStoring()) ThrowReadOnly();
    if (nMax == 0) return;
    auto *pIn = static_cast<const BYTE *>(lpBuf);
    UINT nRoom = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (nMax <= nRoom) {
        memcpy(m_lpBufCur, pIn, nMax);
        m_lpBufCur += nMax;
        return;
    }
    memcpy(m_lpBufCur, pIn, nRoom);
    m_lpBufCur += nRoom;
    pIn += nRoom;
    nMax -= nRoom;
    FlushBuffer();
    if (nMax >= m_nBufSize) {
        UINT nDirect = nMax - nMax % m_nBufSize;
        m_pFile->Write(pIn, nDirect);
        pIn += nDirect;
        nMax -= nDirect;
    }
    memcpy(m_lpBufCur, pIn, nMax);
    m_lpBufCur += nMax;
}

void CArchive::Flush()
{
    if (m_pFile == nullptr) return;
    if (IsStoring()) {
        FlushBuffer();
        return;
    }
    // Hands the bytes read ahead back to the file, where it can take them.
    if (m_lpBufMax != m_lpBufCur) {
        LONGLONG nBack = m_lpBufMax - m_lpBufCur;
        m_lpBufCur = m_lpBufMax;
        try {
            m_pFile->Seek(-nBack, CFile::current);
        } catch (CNotSupportedException *e) {
            e->Delete();
        }
    }
}

void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

ULONGLONG CArchive::GetAvailableBound() const
{
    constexpr ULONGLONG kUnknown = ~0ULL;
    if (!IsLoading()) return kUnknown;
    ULONGLONG nBuffered = static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur);
    if (m_bEndOfFile || m_pFile == nullptr) return nBuffered;
    try {
        ULONGLONG nLength = m_pFile->GetLength(), nPos = m_pFile->GetPosition();
        return nBuffered + (nLength > nPos ? nLength - nPos : 0);
    } catch (CException *e) {
        e->Delete();
        return kUnknown;
    }
}

// ---------------------------------------------------------------------------
// Values

CArchive &CArchive::operator<<(float f) { return PutLE(std::bit_cast<DWORD>(f)); }
CArchive &CArchive::operator<<(double d) { return PutLE(std::bit_cast<ULONGLONG>(d)); }

CArchive &CArchive::operator>>(float &f)
{
    DWORD dw;
    GetLE(dw);
    f = std::bit_cast<float>(dw);
    return *this;
}

CArchive &CArchive::operator>>(double &d)
{
    ULONGLONG qw;
    GetLE(qw);
    d = std::bit_cast<double>(qw);
    return *this;
}

CArchive &CArchive::operator>>(bool &b)
{
    BYTE by;
    GetLE(by);
    b = by != 0;
    return *this;
}

CArchive &CArchive::operator<<(LPCWSTR lpsz) { return *this << CStringW(lpsz); }
CArchive &CArchive::operator<<(LPCSTR lpsz) { return *this << CStringA(lpsz); }

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    DWORD dwCount = wCount;
    if (wCount == 0xFFFF) *this >> dwCount;
    // Every element takes at least a byte.
    if (dwCount > GetAvailableBound()) Throw(CArchiveException::endOfFile);
    return dwCount;
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    if (dwCount >= 0xFFFFFFFF) Throw(CArchiveException::genericException);
    *this << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(dwCount);
}

// ---------------------------------------------------------------------------
// Text lines

void CArchive::WriteString(LPCTSTR lpsz)
{
    if (!IsStoring()) ThrowReadOnly();
    if (lpsz == nullptr) return;
    size_t n = wcslen(lpsz);
    for (char16_t u : VnWideToUtf16(std::wstring_view(lpsz, n))) *this << static_cast<WORD>(u);
}

namespace {

// One line of UTF-16 units up to '\n' (dropped, with a '\r' before it);
// false at the end of the data.
bool ReadUnitsLine(CArchive &ar, std::u16string &line, size_t nMax)
{
    line.clear();
    BYTE b[2];
    bool bAny = false;
    while (line.size() < nMax && ar.Read(b, 2) == 2) {
        bAny = true;
        char16_t u = static_cast<char16_t>(b[0] | (b[1] << 8));
        if (u == u'\n') {
            if (!line.empty() && line.back() == u'\r') line.pop_back();
            return true;
        }
        line += u;
    }
    return bAny;
}

} // namespace

BOOL CArchive::ReadString(CString &rString)
{
    if (!IsLoading()) ThrowWriteOnly();
    std::u16string line;
    if (!ReadUnitsLine(*this, line, static_cast<size_t>(kMaxStringLength))) {
        rString.Empty();
        return FALSE;
    }
    std::wstring wide = VnUtf16ToWide(line);
    rString = CString(wide.data(), static_cast<int>(wide.size()));
    return TRUE;
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!IsLoading()) ThrowWriteOnly();
    if (lpsz == nullptr || nMax == 0) return nullptr;
    std::u16string line;
    if (!ReadUnitsLine(*this, line, nMax - 1)) {
        *lpsz = 0;
        return nullptr;
    }
    std::wstring wide = VnUtf16ToWide(line);
    wmemcpy(lpsz, wide.data(), wide.size());
    lpsz[wide.size()] = 0;
    return lpsz;
}

// ---------------------------------------------------------------------------
// Objects and classes

void CArchive::SetStoreParams(UINT nHashSize, UINT)
{
    if (IsStoring()) GetMaps().store.reserve(nHashSize);
}

void CArchive::SetLoadParams(UINT nGrowBy)
{
    if (IsLoading()) GetMaps().load.reserve(std::min<UINT>(nGrowBy, 1 << 16));
}

void CArchive::MapObject(const CObject *pOb)
{
    Maps &m = GetMaps();
    if (IsStoring()) {
        if (m.store.find(pOb) != m.store.end()) return;
        CheckCount();
        m.store[pOb] = m.nMapCount++;
    } else {
        CheckCount();
        m.AddLoaded(const_cast<CObject *>(pOb));
        m.mappedByProgram.insert(pOb);
    }
}

void CArchive::WriteClass(const CRuntimeClass *pClassRef)
{
    if (!IsStoring()) ThrowReadOnly();
    if (pClassRef == nullptr) AfxThrowInvalidArgException();
    if (pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();  // not a serial class
    Maps &m = GetMaps();
    auto it = m.store.find(pClassRef);
    if (it != m.store.end()) {
        DWORD nClassIndex = it->second;
        if (nClassIndex < wBigObjectTag)
            *this << static_cast<WORD>(wClassTag | nClassIndex);
        else
            *this << wBigObjectTag << (dwBigClassTag | nClassIndex);
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    CheckCount();
    m.store[pClassRef] = m.nMapCount++;
}

void CArchive::WriteObject(const CObject *pOb)
{
    if (!IsStoring()) ThrowReadOnly();
    if (pOb == nullptr) {
        *this << wNullTag;
        return;
    }
    Maps &m = GetMaps();
    auto it = m.store.find(pOb);
    if (it != m.store.end()) {
        DWORD nObIndex = it->second;
        if (nObIndex < wBigObjectTag)
            *this << static_cast<WORD>(nObIndex);
        else
            *this << wBigObjectTag << nObIndex;
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    CheckCount();
    // Indexed before its contents, so references back to it are indexes.
    m.store[pOb] = m.nMapCount++;
    const_cast<CObject *>(pOb)->Serialize(*this);
}

CRuntimeClass *CArchive::ReadClass(const CRuntimeClass *pClassRefRequested, UINT *pSchema, DWORD *pObTag)
{
    if (!IsLoading()) ThrowWriteOnly();
    Maps &m = GetMaps();
    WORD wTag;
    *this >> wTag;
    DWORD obTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        // An object tag where a class was asked for.
        if (pObTag == nullptr) Throw(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass *pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (pClassRef == nullptr || !pClassRef->IsSerializable()) Throw(CArchiveException::badClass);
        if (m_pfnClassFilter != nullptr && !m_pfnClassFilter(pClassRef)) Throw(CArchiveException::badClass);
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
            Throw(CArchiveException::badSchema);
        CheckCount();
        m.load.push_back({ pClassRef, true });
        m.nMapCount++;
        m.schemas[pClassRef] = nSchema;
    } else {
        DWORD nClassIndex = obTag & ~dwBigClassTag;
        if (nClassIndex == 0 || nClassIndex >= m.load.size() || !m.load[nClassIndex].bClass) Throw(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass *>(m.load[nClassIndex].p);
        auto it = m.schemas.find(pClassRef);
        nSchema = it != m.schemas.end() ? it->second : (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA);
    }

    if (pClassRefRequested != nullptr && !pClassRef->IsDerivedFrom(pClassRefRequested)) Throw(CArchiveException::badClass);
    if (pSchema != nullptr)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag != nullptr) *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass *pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef, nullptr, nullptr);
}

CObject *CArchive::ReadObject(const CRuntimeClass *pClassRefRequested)
{
    if (!IsLoading()) ThrowWriteOnly();
    UINT nSchema;
    DWORD obTag;
    CRuntimeClass *pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    Maps &m = GetMaps();
    if (pClassRef == nullptr) {
        if (obTag >= m.load.size() || m.load[obTag].bClass || m.load[obTag].bDiscarded) Throw(CArchiveException::badIndex);
        auto *pOb = static_cast<CObject *>(m.load[obTag].p);
        if (pOb != nullptr && pClassRefRequested != nullptr && !pOb->IsKindOf(pClassRefRequested))
            Throw(CArchiveException::badClass);
        m.load[obTag].bHandedOut = true;
        return pOb;
    }

    if (pClassRef->m_pfnCreateObject == nullptr) Throw(CArchiveException::badClass);
    if (m.nReadDepth >= kMaxReadDepth) Throw(CArchiveException::genericException);
    CheckCount();
    CObject *pOb = (*pClassRef->m_pfnCreateObject)();
    if (pOb == nullptr) AfxThrowMemoryException();
    // Indexed before its contents, so references back to it resolve.
    const size_t nSlot = m.load.size();
    m.AddLoaded(pOb);
    // The archive owns what it makes until the read that makes it completes:
    // a counted object by a reference of its own.
    const auto *pCounted = dynamic_cast<const CArchiveCounted *>(pOb);
    if (pCounted != nullptr) pCounted->HoldForRead();
    UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    ++m.nReadDepth;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        --m.nReadDepth;
        // The caller never gets the partly read object. An index emptied
        // meanwhile means a reader deleted it outright: nothing is left to free.
        const Maps::Entry &entry = m.load[nSlot];
        if (entry.p == pOb) {
            if (pCounted != nullptr) {
                // Holders that took a counted reference keep it and free it
                // when they let go; without them it goes now. Either way once.
                pCounted->EndReadHold(true);
            } else if (!entry.bHandedOut && !m.mappedByProgram.contains(pOb)) {
                // A plain object given out again during its read may be held
                // by a raw pointer of an owner that frees it (a reader that
                // adopts what it reads); such an object is left as it is.
                delete pOb;
            }
        }
        throw;
    }
    --m.nReadDepth;
    m_nObjectSchema = nSchemaSave;
    if (pCounted != nullptr) pCounted->EndReadHold(false);
    return pOb;
}

BOOL CArchive::IsUnsharedRead(const CObject *pOb) const
{
    if (pOb == nullptr || m_pMaps == nullptr || !IsLoading()) return FALSE;
    if (m_pMaps->mappedByProgram.contains(pOb)) return FALSE;
    auto [first, last] = m_pMaps->slotsOf.equal_range(pOb);
    if (first == last) return FALSE;
    for (auto it = first; it != last; ++it)
        if (m_pMaps->load[it->second].bHandedOut) return FALSE;
    return TRUE;
}

CArchive &AFXAPI operator<<(CArchive &ar, const CObject *pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive &AFXAPI operator>>(CArchive &ar, CObject *&pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive &AFXAPI operator>>(CArchive &ar, const CObject *&pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}

// ---------------------------------------------------------------------------
// Strings

namespace {

void WriteStringLength(CArchive &ar, size_t nLength, bool bUnicode)
{
    if (bUnicode) ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFE);
    if (nLength < 0xFF)
        ar << static_cast<BYTE>(nLength);
    else if (nLength < 0xFFFE)
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(nLength);
    else
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(nLength);
}

// The length and whether the units are UTF-16 (else bytes).
size_t ReadStringLength(CArchive &ar, bool &bUnicode)
{
    bUnicode = false;
    BYTE bLen;
    ar >> bLen;
    if (bLen < 0xFF) return bLen;
    WORD wLen;
    ar >> wLen;
    if (wLen == 0xFFFE) {
        bUnicode = true;
        ar >> bLen;
        if (bLen < 0xFF) return bLen;
        ar >> wLen;
    }
    if (wLen < 0xFFFF) return wLen;
    DWORD dwLen;
    ar >> dwLen;
    if (dwLen < 0xFFFFFFFF) return dwLen;
    ULONGLONG qwLen;
    ar >> qwLen;
    return static_cast<size_t>(std::min<ULONGLONG>(qwLen, SIZE_MAX));
}

// Reads the string's units as UTF-16 (bUnicode) or bytes into one form.
template <typename Unit> std::basic_string<Unit> ReadUnits(CArchive &ar, size_t nLength)
{
    // A length past the end of the file is damage, not a reason to allocate;
    // short strings are read in one piece anyway.
    if (nLength > kStringChunk && nLength > ar.GetAvailableBound() / sizeof(Unit))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    if (nLength > static_cast<size_t>(kMaxStringLength)) AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    std::basic_string<Unit> units;
    while (units.size() < nLength) {
        size_t nDone = units.size();
        size_t nChunk = std::min<size_t>(nLength - nDone, kStringChunk);
        units.resize(nDone + nChunk);
        ar.EnsureRead(units.data() + nDone, static_cast<UINT>(nChunk * sizeof(Unit)));
    }
    if constexpr (sizeof(Unit) == 2 && std::endian::native == std::endian::big)
        for (Unit &u : units) u = static_cast<Unit>((u >> 8) | (u << 8));
    return units;
}

} // namespace

CArchive &AFXAPI operator<<(CArchive &ar, const CStringW &str)
{
    std::u16string units = VnWideToUtf16(std::wstring_view(str.GetString(), static_cast<size_t>(str.GetLength())));
    WriteStringLength(ar, units.size(), true);
    if constexpr (std::endian::native == std::endian::big)
        for (char16_t &u : units) u = static_cast<char16_t>((u >> 8) | (u << 8));
    ar.Write(units.data(), static_cast<UINT>(units.size() * 2));
    return ar;
}

CArchive &AFXAPI operator<<(CArchive &ar, const CStringA &str)
{
    WriteStringLength(ar, static_cast<size_t>(str.GetLength()), false);
    ar.Write(str.GetString(), static_cast<UINT>(str.GetLength()));
    return ar;
}

CArchive &AFXAPI operator>>(CArchive &ar, CStringW &str)
{
    bool bUnicode;
    size_t nLength = ReadStringLength(ar, bUnicode);
    if (bUnicode) {
        std::u16string units = ReadUnits<char16_t>(ar, nLength);
        std::wstring wide = VnUtf16ToWide(units);
        str = CStringW(wide.data(), static_cast<int>(wide.size()));
    } else {
        std::string bytes = ReadUnits<char>(ar, nLength);
        str = CStringW(bytes.data(), static_cast<int>(bytes.size()));
    }
    return ar;
}

CArchive &AFXAPI operator>>(CArchive &ar, CStringA &str)
{
    bool bUnicode;
    size_t nLength = ReadStringLength(ar, bUnicode);
    if (bUnicode) {
        std::u16string units = ReadUnits<char16_t>(ar, nLength);
        std::wstring wide = VnUtf16ToWide(units);
        str = CStringA(wide.data(), static_cast<int>(wide.size()));
    } else {
        std::string bytes = ReadUnits<char>(ar, nLength);
        str = CStringA(bytes.data(), static_cast<int>(bytes.size()));
    }
    return ar;
}
