/*
 * Keeps a document's title, author, dates, counts and thumbnail in memory and moves them to and
 * from a property set in one named stream of the file's storage. Reading clears the object, loads
 * the set, finds the summary section and takes over the properties whose type or size fits.
 * Writing builds a fresh set with that one section and saves it. Text is ANSI in the stream and
 * wide in memory, and the helpers at the top convert text, times and pictures between the two
 * forms. The object owns its thumbnail until TakeThumbnail gives it away.
 */
#include "model/file/SummaryInfo.h"

#include "model/file/KStorage.h"
#include "model/file/Property.h"
#include "model/file/PropertySection.h"
#include "model/file/PropertySet.h"
#include "model/pictures/DIBitmap.h"
#include "model/pictures/Metafile.h"

#include "Vectrine/DocFileRes.h"

#include <afxole.h>
#include <atlcomtime.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The leading character 5 is part of the name; reading and writing must use the same name to find
// the stream.
const wchar_t kStreamName[] = L"\005SummaryInformation";
const GUID kSummarySection = { 0xF29F85E0, 0x4FF9, 0x1068, { 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9 } };

// These ids are stored in the files, so changing one would make existing files lose that property.
enum : DWORD {
    kTitle = 2, kSubject = 3, kAuthor = 4, kKeywords = 5, kComments = 6, kLastAuthor = 8, kRevision = 9,
    kPrinted = 11, kCreated = 12, kSaved = 13, kPageCount = 14, kThumbnail = 17, kAppName = 18
};

constexpr DWORD kMetafilePicture = 3; // CF_METAFILEPICT
constexpr DWORD kPackedBitmap = 8;    // CF_DIB
// ANSI text of a property, terminating zero included.
constexpr int kMaxAnsi = 1024;

// The first call measures, the second converts. With length -1 the terminating zero is counted:
// "Abc" needs 4 bytes, and the result is then trimmed to 3. If the conversion fails, the result is
// empty.
std::string ToAnsi(const CString& text)
{
    const int nNeeded = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(nNeeded > 0 ? nNeeded : 1), '\0');
    if (nNeeded > 0)
        ::WideCharToMultiByte(CP_ACP, 0, text, -1, bytes.data(), nNeeded, nullptr, nullptr);
    bytes.resize(strnlen(bytes.c_str(), bytes.size()));
    // Leaves room for the zero that c_str() adds, so at most 1024 bytes reach the property.
    if (bytes.size() > kMaxAnsi - 1)
        bytes.resize(kMaxAnsi - 1);
    return bytes;
}

CString FromAnsi(const void* pValue, DWORD nSize)
{
    const auto* pText = static_cast<const char*>(pValue);
    // The search for the zero stops at nSize, because a value from a file need not be terminated.
    // Callers have already ruled out a null pValue.
    const int nLength = static_cast<int>(strnlen(pText, nSize));
    const int nWide = ::MultiByteToWideChar(CP_ACP, 0, pText, nLength, nullptr, 0);
    CString text;
    if (nWide > 0) {
        std::wstring wide(static_cast<size_t>(nWide), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, pText, nLength, wide.data(), nWide);
        text = wide.c_str();
    }
    return text;
}

// Joins the two halves into one 64-bit count of 100-nanosecond steps; FileTime splits it again.
ULONGLONG Ticks(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME FileTime(ULONGLONG nTicks)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(nTicks);
    time.dwHighDateTime = static_cast<DWORD>(nTicks >> 32);
    return time;
}

void PutDword(std::vector<BYTE>& rBytes, DWORD nValue)
{
    for (int i = 0; i < 4; ++i)
        rBytes.push_back(static_cast<BYTE>(nValue >> (8 * i)));
}

// The thumbnail's clipboard value in its counted form: size, tag -1, format, data.
bool ThumbnailValue(const CGdiFile* pThumbnail, std::vector<BYTE>& rValue)
{
    std::vector<BYTE> data;
    DWORD nFormat = 0;
    // The cast gives null for a null pointer as well as for another kind of picture, so both end
    // in the final else and return false.
    if (const auto* pMetafile = dynamic_cast<const CMetafile*>(pThumbnail)) {
        // An invalid metafile is treated like one with no bits, so its handle is not used.
        const UINT nSize = pMetafile->IsValid() ? ::GetMetaFileBitsEx(pMetafile->GetHandle(), 0, nullptr) : 0;
        if (nSize == 0)
            return false;
        data.resize(nSize);
        if (::GetMetaFileBitsEx(pMetafile->GetHandle(), nSize, data.data()) != nSize)
            return false;
        nFormat = kMetafilePicture;
    } else if (const auto* pBitmap = dynamic_cast<const CDIBitmap*>(pThumbnail)) {
        if (!pBitmap->IsValid())
            return false;
        const auto* pDib = reinterpret_cast<const BYTE*>(pBitmap->GetDib());
        data.assign(pDib, pDib + pBitmap->GetDibSize());
        nFormat = kPackedBitmap;
    } else {
        return false;
    }
    rValue.clear();
    // The size covers the tag and the format but not itself: 100 bytes of picture data give 108,
    // and the whole value takes 112 bytes.
    PutDword(rValue, static_cast<DWORD>(data.size() + 8));
    PutDword(rValue, 0xFFFFFFFF);
    PutDword(rValue, nFormat);
    rValue.insert(rValue.end(), data.begin(), data.end());
    return true;
}

// Takes the value without its leading size, as GetValue returns it for VT_CF, so the tag comes
// first. The caller owns the picture returned; null means an unknown tag or format, or data that
// did not load.
CGdiFile* ThumbnailFrom(const BYTE* pValue, DWORD nSize)
{
    // Tag and format need 8 bytes; this also keeps nSize - 8 below from wrapping.
    if (pValue == nullptr || nSize < 8)
        return nullptr;
    const DWORD nTag = pValue[0] | (pValue[1] << 8) | (pValue[2] << 16) | (static_cast<DWORD>(pValue[3]) << 24);
    const DWORD nFormat = pValue[4] | (pValue[5] << 8) | (pValue[6] << 16) | (static_cast<DWORD>(pValue[7]) << 24);
    if (nTag != 0xFFFFFFFF)
        return nullptr;
    if (nFormat == kMetafilePicture) {
        auto* pMetafile = new CMetafile;
        if (pMetafile->LoadFromBits(nSize - 8, pValue + 8))
            return pMetafile;
        delete pMetafile;
    } else if (nFormat == kPackedBitmap) {
        auto* pBitmap = new CDIBitmap;
        if (pBitmap->LoadFromPacked(pValue + 8, nSize - 8))
            return pBitmap;
        delete pBitmap;
    }
    return nullptr;
}

} // namespace

CSummaryInfo::CSummaryInfo(LPCTSTR lpszAppName)
{
    // Clear must come first, as it would wipe the name and author set next. The last author stays
    // empty, and the save and print times stay zero.
    Clear();
    SetAppName(lpszAppName);
    SetAuthor(nullptr);
    ::GetSystemTimeAsFileTime(&m_created);
}

CSummaryInfo::~CSummaryInfo()
{
    delete m_pThumbnail;
}

CString CSummaryInfo::CurrentUserName()
{
    wchar_t name[258] = {};
    // One less than the array holds, so the last character stays zero.
    DWORD nSize = 257;
    CString strName;
    if (::GetUserName(name, &nSize))
        strName = name;
    if (strName.IsEmpty()) {
        HKEY hKey = nullptr;
        if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\control", 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
            wchar_t value[258] = {};
            // The registry may return a string without its terminating zero. Offering 514 of the
            // 516 bytes leaves the last character zero, so value always ends.
            DWORD nBytes = sizeof(value) - sizeof(wchar_t);
            DWORD nType = 0;
            if (::RegQueryValueEx(hKey, L"CurrentUser", nullptr, &nType, reinterpret_cast<BYTE*>(value), &nBytes) == ERROR_SUCCESS
                && nType == REG_SZ)
                strName = value;
            ::RegCloseKey(hKey);
        }
    }
    // The literal is used only when the string resource cannot be loaded.
    if (strName.IsEmpty() && !strName.LoadString(IDS_FILE_UNKNOWN_AUTHOR))
        strName = L"Unknown";
    return strName;
}

void CSummaryInfo::SetAuthor(LPCTSTR lpszAuthor)
{
    m_strAuthor = lpszAuthor != nullptr ? CString(lpszAuthor) : CurrentUserName();
}

void CSummaryInfo::SetSaveTimeNow()
{
    ::GetSystemTimeAsFileTime(&m_saved);
}

void CSummaryInfo::SetThumbnail(CGdiFile* pThumbnail)
{
    // Setting the picture already held must not delete it, or the member would point to freed
    // memory. Null just drops the current one.
    if (pThumbnail != m_pThumbnail)
        delete m_pThumbnail;
    m_pThumbnail = pThumbnail;
}

CGdiFile* CSummaryInfo::TakeThumbnail()
{
    CGdiFile* pThumbnail = m_pThumbnail;
    // Without this the destructor would delete a picture that now belongs to the caller.
    m_pThumbnail = nullptr;
    return pThumbnail;
}

void CSummaryInfo::Clear()
{
    for (CString* pText : { &m_strAppName, &m_strTitle, &m_strAuthor, &m_strLastAuthor, &m_strSubject, &m_strKeywords, &m_strComments })
        pText->Empty();
    m_nRevision = 0;
    m_nPageCount = 1;
    m_created = m_saved = m_printed = FILETIME {};
    SetThumbnail(nullptr);
}

// Since Clear runs first, a failed read leaves the object empty, the author included. TRUE means
// that the section was found; a property that is absent or of another type keeps its cleared
// value.
BOOL CSummaryInfo::ReadFromStorage(CKStorage& rStorage)
{
    Clear();
    COleStreamFile* pFile = rStorage.OpenStreamFile(kStreamName, CKStorage::modeOpen);
    if (pFile == nullptr)
        return FALSE;
    CPropertySet set;
    const CPropertySection* pSection = set.ReadFromStream(pFile->GetStream()) ? set.GetSection(kSummarySection) : nullptr;
    if (pSection == nullptr) {
        // A set read only in part may still hold the section; a failed read counts as none.
        CKStorage::CloseFile(pFile);
        return FALSE;
    }
    const std::pair<DWORD, CString*> texts[] = { { kAppName, &m_strAppName }, { kTitle, &m_strTitle }, { kAuthor, &m_strAuthor },
        { kLastAuthor, &m_strLastAuthor }, { kSubject, &m_strSubject }, { kKeywords, &m_strKeywords }, { kComments, &m_strComments } };
    DWORD nSize = 0;
    for (const auto& [nID, pText] : texts) {
        // GetProperty cannot return null once GetValue has given a value, as both look up the same
        // id.
        const void* pValue = pSection->GetValue(nID, &nSize);
        *pText = pValue != nullptr && pSection->GetProperty(nID)->GetType() == VT_LPSTR ? FromAnsi(pValue, nSize) : CString();
    }
    // The revision is stored as decimal text; text that does not start with a number gives 0.
    if (const void* pValue = pSection->GetValue(kRevision, &nSize); pValue != nullptr && pSection->GetProperty(kRevision)->GetType() == VT_LPSTR)
        m_nRevision = static_cast<int>(wcstol(FromAnsi(pValue, nSize), nullptr, 10));
    // The size alone decides here, so a four-byte value of another type is taken too. Bytes 03 00
    // 00 00 give 3 pages.
    if (const auto* pValue = static_cast<const BYTE*>(pSection->GetValue(kPageCount, &nSize)); pValue != nullptr && nSize == 4)
        m_nPageCount = static_cast<int>(pValue[0] | (pValue[1] << 8) | (pValue[2] << 16) | (static_cast<DWORD>(pValue[3]) << 24));
    const std::pair<DWORD, FILETIME*> times[] = { { kCreated, &m_created }, { kSaved, &m_saved }, { kPrinted, &m_printed } };
    for (const auto& [nID, pTime] : times) {
        const auto* pValue = static_cast<const BYTE*>(pSection->GetValue(nID, &nSize));
        if (pValue != nullptr && nSize == 8 && pSection->GetProperty(nID)->GetType() == VT_FILETIME) {
            ULONGLONG nTicks = 0;
            // The low byte is stored first, so the loop starts from the top: 01 02 followed by six
            // zeros gives 0x0201.
            for (int i = 7; i >= 0; --i)
                nTicks = (nTicks << 8) | pValue[i];
            *pTime = FileTime(nTicks);
        }
    }
    // ThumbnailFrom may return null, which SetThumbnail takes as no thumbnail; the read still
    // succeeds.
    if (const auto* pValue = static_cast<const BYTE*>(pSection->GetValue(kThumbnail, &nSize)); pValue != nullptr && pSection->GetProperty(kThumbnail)->GetType() == VT_CF)
        SetThumbnail(ThumbnailFrom(pValue, nSize));
    CKStorage::CloseFile(pFile);
    return TRUE;
}

BOOL CSummaryInfo::WriteToStorage(CKStorage& rStorage)
{
    COleStreamFile* pFile = rStorage.OpenStreamFile(kStreamName, CKStorage::modeCreate);
    if (pFile == nullptr)
        return FALSE;
    CPropertySet set;
    CPropertySection* pSection = set.AddSection(kSummarySection);
    const std::pair<DWORD, const CString*> texts[] = { { kAppName, &m_strAppName }, { kTitle, &m_strTitle }, { kAuthor, &m_strAuthor },
        { kLastAuthor, &m_strLastAuthor }, { kSubject, &m_strSubject }, { kKeywords, &m_strKeywords }, { kComments, &m_strComments } };
    // Failures are gathered so that each property is still tried, and one refusal is enough to
    // prevent the write below.
    BOOL bSet = TRUE;
    // The temporary string lives until the end of the statement, so its characters are valid
    // throughout SetProperty.
    for (const auto& [nID, pText] : texts)
        bSet &= pSection->SetProperty(nID, ToAnsi(*pText).c_str(), VT_LPSTR);
    CString strRevision;
    strRevision.Format(L"%d", m_nRevision);
    bSet &= pSection->SetProperty(kRevision, ToAnsi(strRevision).c_str(), VT_LPSTR);
    const BYTE pages[4] = { static_cast<BYTE>(m_nPageCount), static_cast<BYTE>(m_nPageCount >> 8), static_cast<BYTE>(m_nPageCount >> 16),
                            static_cast<BYTE>(m_nPageCount >> 24) };
    bSet &= pSection->SetProperty(kPageCount, pages, VT_I4);
    // A time that was not set is written as eight zero bytes and reads back as zero, which
    // FormatFileTime shows as empty.
    for (const auto& [nID, pTime] : { std::pair<DWORD, const FILETIME*>(kCreated, &m_created), { kSaved, &m_saved }, { kPrinted, &m_printed } }) {
        BYTE bytes[8];
        const ULONGLONG nTicks = Ticks(*pTime);
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<BYTE>(nTicks >> (8 * i));
        bSet &= pSection->SetProperty(nID, bytes, VT_FILETIME);
    }
    std::vector<BYTE> thumbnail;
    // A picture that cannot be turned into a clipboard value is left out without failing the save.
    if (m_pThumbnail != nullptr && ThumbnailValue(m_pThumbnail, thumbnail))
        bSet &= pSection->SetProperty(kThumbnail, thumbnail.data(), VT_CF);
    // The result is kept so that the stream is closed on success and failure alike.
    const BOOL bWritten = bSet && set.WriteToStream(pFile->GetStream());
    CKStorage::CloseFile(pFile);
    return bWritten;
}

CString FormatFileTime(const FILETIME& time)
{
    // FILETIME counts from 1601, so a zero would otherwise be shown as a date in that era.
    if (Ticks(time) == 0)
        return CString();
    return COleDateTime(time).Format();
}
