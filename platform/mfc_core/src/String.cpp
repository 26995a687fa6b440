/*
 * Implements CStringT for wchar_t and char: text sits in a heap block behind a header that holds a
 * reference count, a length and a capacity, and m_pszData points at the text. Editing methods call
 * PrepareWrite to get a block they may write to, change the text, then call SetLength if the
 * length changed. Empty strings can share one static block, known by a capacity of zero, and a
 * negative count marks a locked buffer. Formatting, replacing and resource loading build their
 * result elsewhere first and then assign or append it. The free functions at the end split and
 * fill in strings on top of the class.
 */
#include "afxstr.h"
#include "afxexcept.h"
#include "StringFormat.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vnresmodule.h>
#include <vntext.h>
#include <atomic>
#include <string_view>

// The zero nAllocLength is what marks these blocks: Release, SetLength and Empty return early on
// it and PrepareWrite forks away from it, so the static memory is neither freed nor written by
// them. constinit fills them in before dynamic initialization, so global strings in other source
// files can already use them.
constinit CNilStringData<wchar_t> g_afxNilStringW = { { { 1 }, 0, 0 }, { 0, 0 } };
constinit CNilStringData<char> g_afxNilStringA = { { { 1 }, 0, 0 }, { 0, 0 } };
// A string's text starts right behind its header, so the shared terminator must lie there too or
// an empty string would point at padding.
static_assert(offsetof(CNilStringData<wchar_t>, terminator) == sizeof(CStringData));
static_assert(offsetof(CNilStringData<char>, terminator) == sizeof(CStringData));

namespace {

// Per character type: the primitives the template is built on.
template <typename T> struct Chars;

template <> struct Chars<wchar_t> {
    static size_t Length(const wchar_t *p) { return wcslen(p); }
    static int Compare(const wchar_t *a, const wchar_t *b) { return wcscmp(a, b); }
    static wchar_t Upper(wchar_t c) { return VnToUpper(c); }
    static wchar_t Lower(wchar_t c) { return VnToLower(c); }
    static bool IsSpace(wchar_t c) { return VnIsSpace(c); }
    static int Collate(const wchar_t *a, const wchar_t *b) { return wcscoll(a, b); }
    static std::wstring Widen(const wchar_t *p, size_t n) { return std::wstring(p, n); }
    // Maps one character to one, so converted text has the same length as its source; callers size
    // the destination from the source length and rely on this.
    static void Convert(const char *src, size_t n, wchar_t *dst) { std::transform(src, src + n, dst, VnAnsiCharToWide); }
    static wchar_t ConvertChar(char c) { return VnAnsiCharToWide(c); }
};

template <> struct Chars<char> {
    static size_t Length(const char *p) { return strlen(p); }
    static int Compare(const char *a, const char *b) { return strcmp(a, b); }
    // Case through the character's Unicode form, kept when the other case
    // has no place in the code page.
    static char Upper(char c)
    {
        // The cast matters because plain char may be signed, which would make bytes from 0x80 up
        // negative and send them down the ASCII path. In ASCII the two cases lie 32 apart: 'a' is
        // 97 and becomes 65, 'A'.
        if (static_cast<unsigned char>(c) < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
        char u = VnWideCharToAnsi(VnToUpper(VnAnsiCharToWide(c)));
        // A '?' coming back is taken to mean that the code page has no such character. A real '?'
        // cannot reach this point, as it is ASCII and was handled above.
        return u == '?' ? c : u;
    }
    static char Lower(char c)
    {
        if (static_cast<unsigned char>(c) < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
        char l = VnWideCharToAnsi(VnToLower(VnAnsiCharToWide(c)));
        return l == '?' ? c : l;
    }
    // The range 9 to 13 covers tab, line feed, vertical tab, form feed and carriage return. Bytes
    // from 0x80 up do not count as space.
    static bool IsSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
    static int Collate(const char *a, const char *b)
    {
        // Both sides are widened first so that narrow strings sort by the same locale rules as
        // wide ones.
        std::wstring wa = Widen(a, strlen(a)), wb = Widen(b, strlen(b));
        return wcscoll(wa.c_str(), wb.c_str());
    }
    static std::wstring Widen(const char *p, size_t n)
    {
        return VnAnsiToWide(std::string_view(p, n));
    }
    static void Convert(const wchar_t *src, size_t n, char *dst) { std::transform(src, src + n, dst, VnWideCharToAnsi); }
    static char ConvertChar(wchar_t c) { return VnWideCharToAnsi(c); }
};

// Compares character by character after lowering both sides. A string that is a prefix of the
// other comes first, because its terminator is less than the character it meets. Neither pointer
// may be null.
template <typename T> int CompareFolded(const T *a, const T *b)
{
    for (;; ++a, ++b) {
        T ca = Chars<T>::Lower(*a), cb = Chars<T>::Lower(*b);
        if (ca != cb) {
            using U = std::make_unsigned_t<T>;
            // Unsigned comparison puts bytes from 0x80 up after ASCII, the same order strcmp
            // gives.
            return static_cast<U>(ca) < static_cast<U>(cb) ? -1 : 1;
        }
        if (ca == 0) return 0;
    }
}

// Characters from pBase to p; huge when p lies before pBase.
template <typename T> UINT_PTR OffsetIn(const T *p, const T *pBase)
{
    // Integers are used because subtracting pointers into different arrays is undefined. The
    // unsigned wrap lets callers test both ends of the buffer with one "not greater than the
    // length" check.
    return (reinterpret_cast<UINT_PTR>(p) - reinterpret_cast<UINT_PTR>(pBase)) / sizeof(T);
}

// A zero c is not found, since the loop ends at the set's own terminator. The set must not be
// null.
template <typename T> bool InSet(T c, const T *set)
{
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// Works out to 536870895. Text of that length plus its terminator stays below INT32_MAX bytes even
// with four-byte characters, and the sum of two valid lengths still fits in an int.
constexpr int kMaxLength = (INT32_MAX - 64) / 4;

// Throws for text that is too long, whereas StringLength cuts the length down to kMaxLength
// without an error.
int CheckedLength(size_t n)
{
    if (n > static_cast<size_t>(kMaxLength)) AfxThrowMemoryException();
    return static_cast<int>(n);
}

// Out of line: the compiler cannot see that the shared empty string never
// comes here.
__attribute__((noinline)) void FreeData(CStringData *pData) { free(pData); }

// nAlloc counts characters without the terminator, for which one more is added. The block starts
// with one owner, length zero and a terminator in place; the caller fills in the text and the
// length.
template <typename T> CStringData *AllocateData(int nAlloc)
{
    if (nAlloc < 0 || nAlloc > kMaxLength) AfxThrowMemoryException();
    auto *pData = static_cast<CStringData *>(malloc(sizeof(CStringData) + (static_cast<size_t>(nAlloc) + 1) * sizeof(T)));
    if (pData == nullptr) AfxThrowMemoryException();
    pData->nRefs = 1;
    pData->nDataLength = 0;
    pData->nAllocLength = nAlloc;
    static_cast<T *>(pData->data())[0] = 0;
    return pData;
}

} // namespace


// ---------------------------------------------------------------------------
// Buffer management

template <typename T> void CStringT<T>::Release(CStringData *pData) noexcept
{
    // The shared empty block is static, so it is neither counted nor freed.
    if (pData->nAllocLength == 0) return;
    // A locked block has a single owner and no real count, so it is freed outright. Otherwise the
    // owner that takes the count from 1 to 0 frees it; the acquire-release order makes the other
    // owners' accesses finish before the memory goes.
    if (__atomic_load_n(&pData->nRefs, __ATOMIC_RELAXED) < 0 || __atomic_fetch_sub(&pData->nRefs, 1, __ATOMIC_ACQ_REL) == 1)
        FreeData(pData);
}

// A null pointer counts as an empty string, which is why callers can pass null on to SetString or
// Append.
template <typename T> int CStringT<T>::StringLength(PCXSTR psz) noexcept
{
    return psz == nullptr ? 0 : static_cast<int>(std::min<size_t>(Chars<T>::Length(psz), kMaxLength));
}

template <typename T> int CStringT<T>::CheckIndex(int iChar) const
{
    // The terminator may be read, as with the original.
    if (iChar < 0 || iChar > GetLength()) AfxThrowInvalidArgException();
    return iChar;
}

template <typename T> void CStringT<T>::Fork(int nLength)
{
    // Keeps the first nLength characters in a buffer of this string's own;
    // the old buffer stays whole for its other owners.
    CStringData *pOld = GetData();
    // The request may be shorter than the present text, as when Truncate cuts a shared string, and
    // then the rest is not copied.
    int nCopy = std::min(pOld->nDataLength, nLength);
    CStringData *pNew = AllocateData<T>(nLength);
    memcpy(pNew->data(), pOld->data(), static_cast<size_t>(nCopy) * sizeof(T));
    static_cast<T *>(pNew->data())[nCopy] = 0;
    pNew->nDataLength = nCopy;
    Release(pOld);
    m_pszData = static_cast<PXSTR>(pNew->data());
}

// Grows a block that this string alone owns. PrepareWrite must have ruled out sharing, because
// realloc may move the block and leave other owners with a dead pointer.
template <typename T> void CStringT<T>::Reallocate(int nLength)
{
    CStringData *pOld = GetData();
    // Growing by half keeps repeated appends from reallocating each time. With a capacity of 10, a
    // request for 11 gives 15, while a request for 40 gives 40. The test against kMaxLength / 2
    // keeps the sum within the limit.
    int nGrown = pOld->nAllocLength < kMaxLength / 2 ? pOld->nAllocLength + pOld->nAllocLength / 2 : kMaxLength;
    int nAlloc = std::max(nLength, nGrown);
    bool bLocked = __atomic_load_n(&pOld->nRefs, __ATOMIC_RELAXED) < 0;
    auto *pNew = static_cast<CStringData *>(realloc(pOld, sizeof(CStringData) + (static_cast<size_t>(nAlloc) + 1) * sizeof(T)));
    // When realloc fails the old block is still valid and m_pszData still points to it, so the
    // string survives the exception unchanged.
    if (pNew == nullptr) AfxThrowMemoryException();
    pNew->nAllocLength = nAlloc;
    if (bLocked) pNew->nRefs = -1;
    m_pszData = static_cast<PXSTR>(pNew->data());
}

// Returns a buffer with room for nLength characters that no other string shares. The text is kept,
// up to nLength characters if it had to be forked, and the stored length is left for the caller to
// set. Earlier pointers into the string may be dead afterwards.
template <typename T> typename CStringT<T>::PXSTR CStringT<T>::PrepareWrite(int nLength)
{
    if (nLength < 0 || nLength > kMaxLength) AfxThrowMemoryException();
    CStringData *pData = GetData();
    // The acquire load pairs with the decrement in Release: once the count reads 1, a former
    // co-owner is done with the text and it can be changed in place. A locked block has a negative
    // count, so it is not forked for being shared.
    if (pData->nAllocLength == 0 || __atomic_load_n(&pData->nRefs, __ATOMIC_ACQUIRE) > 1)
        Fork(nLength);
    else if (pData->nAllocLength < nLength)
        Reallocate(nLength);
    return m_pszData;
}

// Records the length and writes the terminator. The buffer must already be private and hold
// nLength characters, which PrepareWrite ensures.
template <typename T> void CStringT<T>::SetLength(int nLength)
{
    if (GetData()->nAllocLength == 0) return;  // the shared empty string stays empty
    GetData()->nDataLength = nLength;
    m_pszData[nLength] = 0;
}

template <typename T> void CStringT<T>::Empty() noexcept
{
    CStringData *pData = GetData();
    if (pData->nAllocLength == 0) return;
    if (__atomic_load_n(&pData->nRefs, __ATOMIC_RELAXED) < 0) {
        // A locked buffer stays with its owner.
        pData->nDataLength = 0;
        m_pszData[0] = 0;
        return;
    }
    // Dropping the reference leaves the text whole for other strings that still share it.
    Release(pData);
    m_pszData = NilData();
}

template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBuffer() { return PrepareWrite(GetLength()); }

template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBuffer(int nMinBufferLength)
{
    if (nMinBufferLength < 0) AfxThrowInvalidArgException();
    // The present length is the lower bound, so a small request does not cut off text when a
    // shared buffer is forked.
    return PrepareWrite(std::max(nMinBufferLength, GetLength()));
}

template <typename T> typename CStringT<T>::PXSTR CStringT<T>::GetBufferSetLength(int nLength)
{
    if (nLength < 0) AfxThrowInvalidArgException();
    // At least one character is asked for, even for length zero, so that the new block has a
    // nonzero capacity and is not mistaken for the shared empty string.
    PXSTR p = PrepareWrite(std::max(nLength, 1));
    SetLength(nLength);
    return p;
}

// Ends direct writing through GetBuffer. A negative length means the text ends at its first zero;
// other lengths are cut to the capacity.
template <typename T> void CStringT<T>::ReleaseBuffer(int nNewLength)
{
    CStringData *pData = GetData();
    if (pData->nAllocLength == 0) return;
    if (nNewLength < 0) {
        const T *p = m_pszData;
        // The scan is bounded by the capacity, so text that fills the buffer without a terminator
        // does not lead it past the end.
        int n = 0;
        while (n < pData->nAllocLength && p[n] != 0) ++n;
        nNewLength = n;
    }
    nNewLength = std::min(nNewLength, pData->nAllocLength);
    // Another string may have come to share the buffer since it was handed out, and SetLength is
    // about to write to it.
    if (__atomic_load_n(&pData->nRefs, __ATOMIC_ACQUIRE) > 1) PrepareWrite(nNewLength);
    SetLength(nNewLength);
}

template <typename T> void CStringT<T>::ReleaseBufferSetLength(int nNewLength)
{
    if (nNewLength < 0) AfxThrowInvalidArgException();
    ReleaseBuffer(nNewLength);
}

// PrepareWrite has to run first: setting the count to -1 overwrites it, which is valid only once
// this string is the sole owner. Asking for at least one character keeps the shared empty block
// from being locked.
template <typename T> typename CStringT<T>::PXSTR CStringT<T>::LockBuffer()
{
    PXSTR p = PrepareWrite(std::max(GetLength(), 1));
    __atomic_store_n(&GetData()->nRefs, -1, __ATOMIC_RELAXED);
    return p;
}

// Puts the count back to one owner. Unlocking a string that is not locked changes nothing.
template <typename T> void CStringT<T>::UnlockBuffer() noexcept
{
    CStringData *pData = GetData();
    if (pData->nAllocLength != 0 && __atomic_load_n(&pData->nRefs, __ATOMIC_RELAXED) < 0)
        __atomic_store_n(&pData->nRefs, 1, __ATOMIC_RELAXED);
}

template <typename T> void CStringT<T>::Preallocate(int nLength)
{
    if (nLength < 0) AfxThrowInvalidArgException();
    PrepareWrite(std::max(nLength, GetLength()));
}

template <typename T> void CStringT<T>::FreeExtra()
{
    CStringData *pData = GetData();
    if (pData->nAllocLength == 0 || pData->nAllocLength == pData->nDataLength) return;
    if (pData->nDataLength == 0) {
        Empty();
        return;
    }
    // Building a new string allocates exactly the length needed, because a fork from the empty
    // block adds no growth reserve.
    CStringT copy(m_pszData, pData->nDataLength);
    *this = std::move(copy);
}

template <typename T> void CStringT<T>::Truncate(int nNewLength)
{
    if (nNewLength < 0 || nNewLength > GetLength()) AfxThrowInvalidArgException();
    if (nNewLength == GetLength()) return;
    if (nNewLength == 0) {
        Empty();
        return;
    }
    // A shared buffer is forked with just the kept characters; a private one keeps its capacity.
    PrepareWrite(nNewLength);
    SetLength(nNewLength);
}

// ---------------------------------------------------------------------------
// Construction and assignment

template <typename T> CStringT<T>::CStringT(PCXSTR pszSrc) : m_pszData(NilData())
{
    // A pointer whose value fits in 16 bits is a resource ID, not an address: MAKEINTRESOURCE(101)
    // loads string 101. If the load fails the string stays empty.
    if (pszSrc != nullptr && IS_INTRESOURCE(pszSrc))
        LoadString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(pszSrc)));
    else
        SetString(pszSrc, StringLength(pszSrc));
}

template <typename T> CStringT<T>::CStringT(PCYSTR pszSrc) : m_pszData(NilData())
{
    if (pszSrc != nullptr && IS_INTRESOURCE(pszSrc))
        LoadString(static_cast<UINT>(reinterpret_cast<UINT_PTR>(pszSrc)));
    else
        *this = pszSrc;
}

template <typename T> CStringT<T>::CStringT(const unsigned char *pszSrc) : CStringT(reinterpret_cast<const char *>(pszSrc)) {}

// Takes an explicit length, so the text may contain zeros and needs no terminator. Null is
// accepted with a length of zero.
template <typename T> CStringT<T>::CStringT(PCXSTR pch, int nLength) : m_pszData(NilData())
{
    if (nLength < 0 || (pch == nullptr && nLength > 0)) AfxThrowInvalidArgException();
    SetString(pch, nLength);
}

template <typename T> CStringT<T>::CStringT(PCYSTR pch, int nLength) : m_pszData(NilData())
{
    if (nLength < 0 || (pch == nullptr && nLength > 0)) AfxThrowInvalidArgException();
    if (nLength == 0) return;
    PXSTR p = PrepareWrite(nLength);
    Chars<T>::Convert(pch, static_cast<size_t>(nLength), p);
    SetLength(nLength);
}

// A zero or negative nRepeat gives an empty string rather than an exception.
template <typename T> CStringT<T>::CStringT(XCHAR ch, int nRepeat) : m_pszData(NilData())
{
    if (nRepeat <= 0) return;
    PXSTR p = PrepareWrite(nRepeat);
    std::fill(p, p + nRepeat, ch);
    SetLength(nRepeat);
}

template <typename T> CStringT<T>::CStringT(YCHAR ch, int nRepeat) : CStringT(Chars<T>::ConvertChar(ch), nRepeat) {}

template <typename T> CStringT<T>::CStringT(const CStringT<YCHAR> &strSrc) : CStringT(strSrc.GetString(), strSrc.GetLength()) {}

template <typename T> CStringT<T> &CStringT<T>::operator=(const CStringT &strSrc)
{
    if (strSrc.m_pszData != m_pszData) {
        // The new reference is taken before the old one is released, so this string still holds
        // its old text if taking it throws.
        PXSTR pNew = CloneData(strSrc.GetData());
        Release(GetData());
        m_pszData = pNew;
    }
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::operator=(CStringT &&strSrc) noexcept
{
    if (this != &strSrc) {
        Release(GetData());
        m_pszData = strSrc.m_pszData;
        // The source is left as a valid empty string, and its later destruction does not touch the
        // block that moved here.
        strSrc.m_pszData = NilData();
    }
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::operator=(PCXSTR pszSrc)
{
    SetString(pszSrc);
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::operator=(PCYSTR pszSrc)
{
    // Null and empty text both lead to Empty, so no block is allocated for them.
    int n = pszSrc == nullptr ? 0 : CheckedLength(Chars<YCHAR>::Length(pszSrc));
    if (n == 0) {
        Empty();
        return *this;
    }
    PXSTR p = PrepareWrite(n);
    Chars<T>::Convert(pszSrc, static_cast<size_t>(n), p);
    SetLength(n);
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::operator=(const unsigned char *pszSrc)
{
    return *this = reinterpret_cast<const char *>(pszSrc);
}

template <typename T> CStringT<T> &CStringT<T>::operator=(XCHAR ch)
{
    SetString(&ch, 1);
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::operator=(YCHAR ch)
{
    XCHAR c = Chars<T>::ConvertChar(ch);
    SetString(&c, 1);
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::operator=(const CStringT<YCHAR> &strSrc)
{
    int n = strSrc.GetLength();
    if (n == 0) {
        Empty();
        return *this;
    }
    PXSTR p = PrepareWrite(n);
    Chars<T>::Convert(strSrc.GetString(), static_cast<size_t>(n), p);
    SetLength(n);
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::operator+=(PCYSTR psz)
{
    // Converts into a temporary first, because Append takes text of this string's own character
    // type.
    Append(CStringT(psz));
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::operator+=(YCHAR ch)
{
    AppendChar(Chars<T>::ConvertChar(ch));
    return *this;
}

// The terminator's position is refused here, unlike in CheckIndex. Storing a zero does not shorten
// the string, as the stored length stays the same.
template <typename T> void CStringT<T>::SetAt(int iChar, XCHAR ch)
{
    if (iChar < 0 || iChar >= GetLength()) AfxThrowInvalidArgException();
    PXSTR p = PrepareWrite(GetLength());
    p[iChar] = ch;
}

template <typename T> void CStringT<T>::SetString(PCXSTR pszSrc) { SetString(pszSrc, StringLength(pszSrc)); }

template <typename T> void CStringT<T>::SetString(PCXSTR pszSrc, int nLength)
{
    if (nLength < 0 || (pszSrc == nullptr && nLength > 0)) AfxThrowInvalidArgException();
    if (nLength == 0) {
        Empty();
        return;
    }
    // The text may lie in this string's own buffer.
    UINT_PTR nOffset = OffsetIn(pszSrc, m_pszData);
    // An offset equal to the length points at the terminator and still counts as inside. The
    // shared empty block is left out because PrepareWrite does not free or change it, so a source
    // there stays readable.
    if (nOffset <= static_cast<UINT_PTR>(GetLength()) && GetData()->nAllocLength != 0) {
        // The copy keeps the old text readable while PrepareWrite forks or moves the buffer.
        // Assigning s + 2 of "abcdef" to s itself thus reads "cdef" from the copy.
        CStringT copy(*this);
        PrepareWrite(nLength);
        memmove(m_pszData, copy.m_pszData + nOffset, static_cast<size_t>(nLength) * sizeof(T));
    } else {
        PXSTR p = PrepareWrite(nLength);
        memcpy(p, pszSrc, static_cast<size_t>(nLength) * sizeof(T));
    }
    SetLength(nLength);
}

template <typename T> void CStringT<T>::Append(PCXSTR pszSrc) { Append(pszSrc, StringLength(pszSrc)); }

template <typename T> void CStringT<T>::Append(PCXSTR pszSrc, int nLength)
{
    if (nLength < 0 || (pszSrc == nullptr && nLength > 0)) AfxThrowInvalidArgException();
    if (nLength == 0) return;
    int nOld = GetLength();
    // Written as a subtraction so that the check itself cannot overflow.
    if (nLength > kMaxLength - nOld) AfxThrowMemoryException();
    UINT_PTR nOffset = OffsetIn(pszSrc, m_pszData);
    bool bOwn = nOffset <= static_cast<UINT_PTR>(nOld) && GetData()->nAllocLength != 0;
    PXSTR p = PrepareWrite(nOld + nLength);
    // PrepareWrite may have moved the text, so a source inside this string is found again by its
    // offset. Appending two characters from offset 1 of "abc" copies "bc" from the new buffer and
    // gives "abcbc".
    if (bOwn) pszSrc = p + nOffset;
    memmove(p + nOld, pszSrc, static_cast<size_t>(nLength) * sizeof(T));
    SetLength(nOld + nLength);
}

template <typename T> void CStringT<T>::AppendChar(XCHAR ch) { Append(&ch, 1); }

// Joins two runs of text with a single allocation. The lengths must not be negative; they are not
// checked here.
template <typename T>
CStringT<T> CStringT<T>::Concat(PCXSTR p1, int n1, PCXSTR p2, int n2)
{
    if (n2 > kMaxLength - n1) AfxThrowMemoryException();
    CStringT s;
    if (n1 + n2 == 0) return s;
    PXSTR p = s.PrepareWrite(n1 + n2);
    memcpy(p, p1, static_cast<size_t>(n1) * sizeof(T));
    memcpy(p + n1, p2, static_cast<size_t>(n2) * sizeof(T));
    s.SetLength(n1 + n2);
    return s;
}

// ---------------------------------------------------------------------------
// Editing

template <typename T> int CStringT<T>::Insert(int iIndex, PCXSTR psz)
{
    int nLength = GetLength();
    iIndex = std::clamp(iIndex, 0, nLength);
    int nInsert = StringLength(psz);
    if (nInsert == 0) return nLength;
    if (nInsert > kMaxLength - nLength) AfxThrowMemoryException();
    CStringT insert(psz, nInsert);  // psz may point into this string
    PXSTR p = PrepareWrite(nLength + nInsert);
    // The tail moves first to open the gap, and the ranges may overlap. Inserting "XY" at 1 in
    // "abcd" moves "bcd" to index 3, then fills 1 and 2 to give "aXYbcd".
    memmove(p + iIndex + nInsert, p + iIndex, static_cast<size_t>(nLength - iIndex) * sizeof(T));
    memcpy(p + iIndex, insert.GetString(), static_cast<size_t>(nInsert) * sizeof(T));
    SetLength(nLength + nInsert);
    return nLength + nInsert;
}

template <typename T> int CStringT<T>::Insert(int iIndex, XCHAR ch)
{
    XCHAR sz[2] = { ch, 0 };
    // A zero character would read as an empty string in the other overload, so the length is
    // returned unchanged at once.
    if (ch == 0) return GetLength();
    return Insert(iIndex, sz);
}

// Returns the new length. A negative index is taken as 0 without reducing nCount, and a count
// running past the end is cut to what is left.
template <typename T> int CStringT<T>::Delete(int iIndex, int nCount)
{
    int nLength = GetLength();
    if (iIndex < 0) iIndex = 0;
    if (nCount < 0 || iIndex >= nLength) return nLength;
    nCount = std::min(nCount, nLength - iIndex);
    if (nCount == 0) return nLength;
    // The full old length is requested because the tail behind the gap is still to be read, and a
    // fork keeps just that many characters.
    PXSTR p = PrepareWrite(nLength);
    // Deleting 2 characters at index 2 of "abcdef" moves the 2 characters "ef" down, giving "abef"
    // with length 4.
    memmove(p + iIndex, p + iIndex + nCount, static_cast<size_t>(nLength - iIndex - nCount) * sizeof(T));
    SetLength(nLength - nCount);
    return nLength - nCount;
}

template <typename T> int CStringT<T>::Replace(XCHAR chOld, XCHAR chNew)
{
    if (chOld == chNew) return 0;
    int nLength = GetLength();
    // Searching before PrepareWrite avoids copying a shared buffer when there is nothing to
    // replace.
    int iFirst = Find(chOld);
    if (iFirst < 0) return 0;
    PXSTR p = PrepareWrite(nLength);
    int nCount = 0;
    for (int i = iFirst; i < nLength; ++i)
        if (p[i] == chOld) {
            p[i] = chNew;
            ++nCount;
        }
    return nCount;
}

// Returns the number of matches replaced. Matches do not overlap and inserted text is not searched
// again: replacing "aa" by "b" in "aaa" gives "ba" and returns 1. An empty pszOld changes nothing.
template <typename T> int CStringT<T>::Replace(PCXSTR pszOld, PCXSTR pszNew)
{
    int nOld = StringLength(pszOld);
    if (nOld == 0) return 0;
    int nNew = StringLength(pszNew);
    std::basic_string_view<T> text(m_pszData, GetLength()), from(pszOld, nOld);
    size_t pos = text.find(from);
    if (pos == std::basic_string_view<T>::npos) return 0;
    // The result is built apart from the string, so pszOld and pszNew may point into it and the
    // views stay valid until SetString.
    std::basic_string<T> out;
    out.reserve(text.size());
    int nCount = 0;
    size_t start = 0;
    for (; pos != std::basic_string_view<T>::npos; pos = text.find(from, start)) {
        out.append(text.substr(start, pos - start));
        out.append(pszNew, nNew);
        start = pos + nOld;
        ++nCount;
    }
    out.append(text.substr(start));
    SetString(out.data(), CheckedLength(out.size()));
    return nCount;
}

template <typename T> int CStringT<T>::Remove(XCHAR chRemove)
{
    int nLength = GetLength();
    int iFirst = Find(chRemove);
    if (iFirst < 0) return 0;
    PXSTR p = PrepareWrite(nLength);
    int nKept = iFirst;
    // Kept characters are moved down in place; nKept never passes i, so nothing is overwritten
    // before it is read. Removing 'a' from "banana" leaves "bnn" and returns 3.
    for (int i = iFirst; i < nLength; ++i)
        if (p[i] != chRemove) p[nKept++] = p[i];
    SetLength(nKept);
    return nLength - nKept;
}

// ---------------------------------------------------------------------------
// Comparison and search

template <typename T> int CStringT<T>::Compare(PCXSTR psz) const
{
    // A null argument compares as an empty string.
    static const T empty[1] = { 0 };
    return Chars<T>::Compare(m_pszData, psz ? psz : empty);
}

template <typename T> int CStringT<T>::CompareNoCase(PCXSTR psz) const
{
    static const T empty[1] = { 0 };
    return CompareFolded<T>(m_pszData, psz ? psz : empty);
}

template <typename T> int CStringT<T>::Collate(PCXSTR psz) const
{
    static const T empty[1] = { 0 };
    return Chars<T>::Collate(m_pszData, psz ? psz : empty);
}

template <typename T> int CStringT<T>::CollateNoCase(PCXSTR psz) const
{
    CStringT a(*this), b(psz);
    // Lowering works on the copies; MakeLower goes through PrepareWrite, so this string's text is
    // not altered even where a copy shares it.
    a.MakeLower();
    b.MakeLower();
    return a.Collate(b);
}

template <typename T> int CStringT<T>::Find(XCHAR ch, int iStart) const noexcept
{
    int nLength = GetLength();
    if (iStart < 0 || iStart >= nLength) return -1;
    for (int i = iStart; i < nLength; ++i)
        if (m_pszData[i] == ch) return i;
    return -1;
}

template <typename T> int CStringT<T>::Find(PCXSTR pszSub, int iStart) const noexcept
{
    int nLength = GetLength();
    // A start equal to the length is allowed here, unlike in the single-character search, so an
    // empty pszSub is found at the end: at 3 in "abc".
    if (pszSub == nullptr || iStart < 0 || iStart > nLength) return -1;
    std::basic_string_view<T> text(m_pszData, nLength);
    size_t pos = text.find(std::basic_string_view<T>(pszSub), static_cast<size_t>(iStart));
    return pos == std::basic_string_view<T>::npos ? -1 : static_cast<int>(pos);
}

template <typename T> int CStringT<T>::FindOneOf(PCXSTR pszCharSet) const noexcept
{
    if (pszCharSet == nullptr) return -1;
    int nLength = GetLength();
    for (int i = 0; i < nLength; ++i)
        if (m_pszData[i] != 0 && InSet(m_pszData[i], pszCharSet)) return i;
    return -1;
}

template <typename T> int CStringT<T>::ReverseFind(XCHAR ch) const noexcept
{
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pszData[i] == ch) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Pieces

template <typename T> CStringT<T> CStringT<T>::Mid(int iFirst) const { return Mid(iFirst, GetLength() - std::max(iFirst, 0)); }

template <typename T> CStringT<T> CStringT<T>::Mid(int iFirst, int nCount) const
{
    int nLength = GetLength();
    // A negative start becomes 0 but nCount stays as given, so Mid(-2, 3) returns the first three
    // characters.
    if (iFirst < 0) iFirst = 0;
    if (nCount < 0) nCount = 0;
    if (iFirst >= nLength) return CStringT();
    // Comparing with the remaining length avoids adding iFirst and nCount, which could overflow
    // for a large count.
    nCount = std::min(nCount, nLength - iFirst);
    if (iFirst == 0 && nCount == nLength) return *this;
    return CStringT(m_pszData + iFirst, nCount);
}

template <typename T> CStringT<T> CStringT<T>::Left(int nCount) const
{
    if (nCount < 0) nCount = 0;
    if (nCount >= GetLength()) return *this;
    return CStringT(m_pszData, nCount);
}

template <typename T> CStringT<T> CStringT<T>::Right(int nCount) const
{
    int nLength = GetLength();
    if (nCount < 0) nCount = 0;
    if (nCount >= nLength) return *this;
    // For "abcdef" and a count of 2 this starts at 6 - 2 = 4 and returns "ef".
    return CStringT(m_pszData + nLength - nCount, nCount);
}

template <typename T> CStringT<T> CStringT<T>::SpanIncluding(PCXSTR pszCharSet) const
{
    if (pszCharSet == nullptr) return CStringT();
    int n = 0, nLength = GetLength();
    while (n < nLength && m_pszData[n] != 0 && InSet(m_pszData[n], pszCharSet)) ++n;
    return Left(n);
}

template <typename T> CStringT<T> CStringT<T>::SpanExcluding(PCXSTR pszCharSet) const
{
    // With no set nothing stops the span, so the whole string is returned; SpanIncluding returns
    // an empty one instead.
    if (pszCharSet == nullptr) return *this;
    int n = 0, nLength = GetLength();
    while (n < nLength && m_pszData[n] != 0 && !InSet(m_pszData[n], pszCharSet)) ++n;
    return Left(n);
}

// Returns the next token and moves iStart past the delimiter behind it. Runs of delimiters are
// skipped, so no empty tokens come back: "a,,b" split at "," gives "a" with iStart 2, then "b"
// with iStart 5, then an empty string with iStart -1. Callers stop at -1, since passing it in
// again throws.
template <typename T> CStringT<T> CStringT<T>::Tokenize(PCXSTR pszTokens, int &iStart) const
{
    if (iStart < 0) AfxThrowInvalidArgException();
    int nLength = GetLength();
    if (pszTokens == nullptr || *pszTokens == 0) {
        // No delimiters: the rest is one token, then the end.
        if (iStart < nLength) {
            int iFrom = iStart;
            iStart = nLength;
            return Mid(iFrom);
        }
    } else {
        int i = iStart;
        while (i < nLength && InSet(m_pszData[i], pszTokens)) ++i;
        if (i < nLength) {
            int iEnd = i;
            while (iEnd < nLength && !InSet(m_pszData[iEnd], pszTokens)) ++iEnd;
            iStart = iEnd + 1;
            return Mid(i, iEnd - i);
        }
    }
    iStart = -1;
    return CStringT();
}

// ---------------------------------------------------------------------------
// Case, order and white space

template <typename T> CStringT<T> &CStringT<T>::MakeUpper()
{
    int nLength = GetLength();
    if (nLength == 0) return *this;
    PXSTR p = PrepareWrite(nLength);
    // Case mapping is one character to one, so the length stays as it is and SetLength is not
    // needed.
    for (int i = 0; i < nLength; ++i) p[i] = Chars<T>::Upper(p[i]);
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::MakeLower()
{
    int nLength = GetLength();
    if (nLength == 0) return *this;
    PXSTR p = PrepareWrite(nLength);
    for (int i = 0; i < nLength; ++i) p[i] = Chars<T>::Lower(p[i]);
    return *this;
}

template <typename T> CStringT<T> &CStringT<T>::MakeReverse()
{
    int nLength = GetLength();
    if (nLength < 2) return *this;
    PXSTR p = PrepareWrite(nLength);
    std::reverse(p, p + nLength);
    return *this;
}

namespace {

// Finds the kept range first and assigns once at the end, so a target set that lies inside s is
// read before the buffer is replaced. If nothing is trimmed, s keeps its buffer.
template <typename T, typename Pred> void TrimEnds(CStringT<T> &s, bool bLeft, bool bRight, Pred trim)
{
    const T *p = s.GetString();
    int nLength = s.GetLength(), iFirst = 0, iEnd = nLength;
    if (bLeft)
        while (iFirst < iEnd && trim(p[iFirst])) ++iFirst;
    if (bRight)
        while (iEnd > iFirst && trim(p[iEnd - 1])) --iEnd;
    if (iFirst == 0 && iEnd == nLength) return;
    // The temporary copies the range out of the old buffer before the assignment releases it.
    s = CStringT<T>(p + iFirst, iEnd - iFirst);
}

} // namespace

template <typename T> CStringT<T> &CStringT<T>::Trim() { TrimEnds(*this, true, true, Chars<T>::IsSpace); return *this; }
template <typename T> CStringT<T> &CStringT<T>::Trim(XCHAR chTarget) { TrimEnds(*this, true, true, [=](T c) { return c == chTarget; }); return *this; }
template <typename T> CStringT<T> &CStringT<T>::Trim(PCXSTR pszTargets)
{
    // With no targets there is nothing to trim, and InSet must not be given a null set.
    if (pszTargets == nullptr || *pszTargets == 0) return *this;
    TrimEnds(*this, true, true, [=](T c) { return c != 0 && InSet(c, pszTargets); });
    return *this;
}
template <typename T> CStringT<T> &CStringT<T>::TrimLeft() { TrimEnds(*this, true, false, Chars<T>::IsSpace); return *this; }
template <typename T> CStringT<T> &CStringT<T>::TrimLeft(XCHAR chTarget) { TrimEnds(*this, true, false, [=](T c) { return c == chTarget; }); return *this; }
template <typename T> CStringT<T> &CStringT<T>::TrimLeft(PCXSTR pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == 0) return *this;
    TrimEnds(*this, true, false, [=](T c) { return c != 0 && InSet(c, pszTargets); });
    return *this;
}
template <typename T> CStringT<T> &CStringT<T>::TrimRight() { TrimEnds(*this, false, true, Chars<T>::IsSpace); return *this; }
template <typename T> CStringT<T> &CStringT<T>::TrimRight(XCHAR chTarget) { TrimEnds(*this, false, true, [=](T c) { return c == chTarget; }); return *this; }
template <typename T> CStringT<T> &CStringT<T>::TrimRight(PCXSTR pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == 0) return *this;
    TrimEnds(*this, false, true, [=](T c) { return c != 0 && InSet(c, pszTargets); });
    return *this;
}

// ---------------------------------------------------------------------------
// Formatting and resources

template <typename T> void CStringT<T>::FormatVarArgs(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

template <typename T> void CStringT<T>::FormatIdVarArgs(UINT nFormatID, ...)
{
    CStringT strFormat;
    // If the ID has no string, strFormat stays empty and is used as an empty format.
    strFormat.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(strFormat, args);
    va_end(args);
}

template <typename T> void CStringT<T>::AppendFormatVarArgs(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

template <typename T> void CStringT<T>::AppendFormatIdVarArgs(UINT nFormatID, ...)
{
    CStringT strFormat;
    strFormat.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    AppendFormatV(strFormat, args);
    va_end(args);
}

template <typename T> void CStringT<T>::FormatV(PCXSTR pszFormat, va_list args)
{
    if (pszFormat == nullptr) AfxThrowInvalidArgException();
    // The output is complete before SetString changes this string, so the arguments may refer to
    // its own text, as in s.Format(L"%s!", s).
    std::basic_string<T> out = mfcimpl::FormatPrintf(pszFormat, args);
    SetString(out.data(), CheckedLength(out.size()));
}

template <typename T> void CStringT<T>::AppendFormatV(PCXSTR pszFormat, va_list args)
{
    if (pszFormat == nullptr) AfxThrowInvalidArgException();
    std::basic_string<T> out = mfcimpl::FormatPrintf(pszFormat, args);
    Append(out.data(), CheckedLength(out.size()));
}

template <typename T> void CStringT<T>::FormatMessageVarArgs(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatMessageV(pszFormat, &args);
    va_end(args);
}

template <typename T> void CStringT<T>::FormatMessageIdVarArgs(UINT nFormatID, ...)
{
    CStringT strFormat;
    strFormat.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatMessageV(strFormat, &args);
    va_end(args);
}

// Takes the argument list by pointer and formats through FormatInserts, where FormatV uses
// FormatPrintf. The result replaces the current text.
template <typename T> void CStringT<T>::FormatMessageV(PCXSTR pszFormat, va_list *pArgList)
{
    if (pszFormat == nullptr) AfxThrowInvalidArgException();
    std::basic_string<T> out = mfcimpl::FormatInserts(pszFormat, *pArgList);
    SetString(out.data(), CheckedLength(out.size()));
}

template <typename T> BOOL CStringT<T>::LoadString(UINT nID) { return LoadString(nullptr, nID); }

// Returns FALSE and leaves the current text as it was when no string is found; an empty resource
// string counts as not found too.
template <typename T> BOOL CStringT<T>::LoadString(HINSTANCE hInstance, UINT nID)
{
    // Without an instance the string comes from the resource library, or from
    // the module's own table when the library lacks it.
    if (hInstance == nullptr) hInstance = AfxFindStringResourceHandle(nID);
    // The pointer form hands back the table's text and its length, so any
    // length fits without a buffer.
    const wchar_t *text = nullptr;
    // A buffer size of 0 makes LoadStringW store a pointer to the resource text in place of
    // copying it. That text need not end in a zero, so the returned length must be used. For the
    // char version the assignment below it converts from wide.
    int n = ::LoadStringW(hInstance, nID, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || text == nullptr) return FALSE;
    *this = CStringT<wchar_t>(text, n);
    return TRUE;
}

// The member bodies are defined in this source file, so these two lines produce the code other
// files link to. Another character type would need its own Chars specialization as well.
template class CStringT<wchar_t>;
template class CStringT<char>;

// ---------------------------------------------------------------------------

BOOL AFXAPI AfxExtractSubString(CString &rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep)
{
    // Emptied first so that a FALSE return leaves no old text behind.
    rString.Empty();
    if (lpszFullString == nullptr || iSubString < 0) return FALSE;
    const wchar_t *p = lpszFullString;
    // Skips one separator per pass. For "a,b,c" with index 1 and ',' one pass puts p on 'b', and
    // the next separator ends the field after one character. Running out of separators means there
    // is no such field, while an empty field still returns TRUE.
    while (iSubString--) {
        p = wcschr(p, chSep);
        if (p == nullptr) return FALSE;
        ++p;
    }
    const wchar_t *pEnd = wcschr(p, chSep);
    int n = pEnd ? static_cast<int>(pEnd - p) : static_cast<int>(wcslen(p));
    rString = CString(p, n);
    return TRUE;
}

// Replaces %1 to %9 by the entries of rglpsz: "%1 of %2" with "3" and "10" gives "3 of 10". One
// digit is read, so "%12" is insert 1 followed by '2'. A '%' before another character is copied as
// it is, and inserted text is not searched for markers.
void AFXAPI AfxFormatStrings(CString &rString, LPCTSTR lpszFormat, LPCTSTR const *rglpsz, int nString)
{
    // Built in a separate string because the format or the inserts may point into rString.
    CString out;
    for (const wchar_t *p = lpszFormat ? lpszFormat : L""; *p; ++p) {
        if (*p == L'%' && p[1] >= L'1' && p[1] <= L'9') {
            int i = p[1] - L'1';
            ++p;
            // A marker with no matching entry, or with a null one, is dropped from the output.
            if (i < nString && rglpsz[i] != nullptr) out += rglpsz[i];
        } else {
            out += *p;
        }
    }
    rString = out;
}

void AFXAPI AfxFormatStrings(CString &rString, UINT nIDS, LPCTSTR const *rglpsz, int nString)
{
    CString strFormat;
    strFormat.LoadString(nIDS);
    AfxFormatStrings(rString, strFormat, rglpsz, nString);
}

void AFXAPI AfxFormatString1(CString &rString, UINT nIDS, LPCTSTR lpsz1)
{
    // The single argument serves as an array of one, so markers from %2 up come out empty.
    AfxFormatStrings(rString, nIDS, &lpsz1, 1);
}

void AFXAPI AfxFormatString2(CString &rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    LPCTSTR rglpsz[2] = { lpsz1, lpsz2 };
    AfxFormatStrings(rString, nIDS, rglpsz, 2);
}
