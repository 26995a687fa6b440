/*
 * Keeps records of the files a capture wrote and deletes the files that were not kept.
 * GetCapturedMedia finds a discarded record to use again or adds a new one, after checking that
 * its name lies in the list's folder. The list owns its records: callers get plain pointers, valid
 * until RemoveAll or the list's destructor. A record of the list takes its file with it while
 * m_delete is set, so SetDelete(false) has to come before that for a file to stay.
 */
#include "export/capture/CapturedMedia.h"

#include <Common/FileName.h>
#include <afx.h>

#include <cwchar>
#include <new>

namespace QuarnAV {

namespace {

CString WithBackslashes(CString path)
{
    path.Replace(L'/', L'\\');
    return path;
}

// The path names a file directly in the folder: nothing climbs out of it
// or reaches into a folder below.
bool IsInFolder(const CString& pathName, const CString& folder)
{
    const CString title = QCFileName::GetTitle(pathName);
    if (title.IsEmpty() || title == L"." || title == L"..")
        return false;
    // Apart from the slashes the folders are compared exactly, letter case included, so
    // MakeFileName has to spell the folder as the list does.
    return WithBackslashes(QCFileName::GetPath(pathName)) == WithBackslashes(folder);
}

} // namespace

CCapturedMedia::CCapturedMedia(const CCapturedMedia& other)
    : m_delete(other.m_delete), m_pathName(other.m_pathName), m_prefix(other.m_prefix)
{
}

CCapturedMedia& CCapturedMedia::operator=(const CCapturedMedia& other)
{
    m_delete = other.m_delete;
    m_pathName = other.m_pathName;
    m_prefix = other.m_prefix;
    return *this;
}

CCapturedMedia::~CCapturedMedia()
{
    // GetCapturedMedia is what sets m_ownsFile; a record created or copied elsewhere leaves the
    // file on disk.
    if (m_ownsFile && m_delete && !m_pathName.IsEmpty())
        QCFileName::DeleteFile(m_pathName);
}

HRESULT CCapturedMedia::SetPathName(LPCWSTR prefix, LPCWSTR pathName)
{
    if (!pathName || !*pathName || !prefix)
        return E_INVALIDARG;
    try {
        m_pathName = pathName;
        m_prefix = prefix;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CCapturedMedia::GetPath(CString& path) const
{
    try {
        path = QCFileName::GetPath(m_pathName);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CCapturedMedia::GetFileName(CString& name) const
{
    try {
        name = QCFileName::GetTitle(m_pathName);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

CCapturedMediaList::~CCapturedMediaList()
{
    CCapturedMediaList::RemoveAll();
}

HRESULT CCapturedMediaList::SetPath(LPCWSTR path)
{
    try {
        m_path = path ? path : L"";
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

bool CCapturedMediaList::IsValidPrefix(LPCWSTR prefix)
{
    if (!prefix || !*prefix)
        return false;
    const CString invalid = QCFileName::GetInvalidCharacters(false);
    // Control characters are refused by their value, a tab for example, whatever the list of
    // invalid characters holds.
    for (const wchar_t* p = prefix; *p; ++p)
        if (*p < 0x20 || *p == 0x7F || invalid.Find(*p) >= 0)
            return false;
    return std::wcsstr(prefix, L"..") == nullptr;
}

HRESULT CCapturedMediaList::SetPrefix(LPCWSTR prefix)
{
    if (!IsValidPrefix(prefix))
        return E_INVALIDARG;
    try {
        m_prefix = prefix;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CCapturedMediaList::GetCapturedMedia(LPCWSTR extension, CCapturedMedia** media)
{
    if (!media)
        return E_POINTER;
    *media = nullptr;
    try {
        CString folder = m_path;
        // Trailing separators go so that the folder can equal what GetPath cuts out of a path
        // name: "D:\Takes\" becomes "D:\Takes".
        while (folder.GetLength() > 1 && (folder.Right(1) == L"\\" || folder.Right(1) == L"/"))
            folder = folder.Left(folder.GetLength() - 1);
        const CString wanted(extension ? extension : L"");
        // A new record starts with m_delete set. Asking twice for the same extension can therefore
        // return the same record, until SetDelete(false) marks it as kept.
        for (POSITION at = GetHeadPosition(); at;) {
            CCapturedMedia* record = GetNext(at);
            const CString path = record->GetPathName();
            if (record->IsDelete() && QCFileName::GetExt(path) == wanted && QCFileName::GetPath(path) == folder
                && record->GetPrefix() == m_prefix) {
                *media = record;
                return S_OK;
            }
        }
        CString name;
        HRESULT hr = MakeFileName(extension, name);
        if (FAILED(hr))
            return hr;
        if (!IsInFolder(name, folder))
            return E_ACCESSDENIED;
        auto* record = new CCapturedMedia;
        record->m_ownsFile = true;
        hr = record->SetPathName(m_prefix, name);
        if (FAILED(hr)) {
            // SetPathName may have stored the path before it failed, and the destructor would then
            // delete a file of that name.
            record->m_ownsFile = false;
            delete record;
            return hr;
        }
        AddTail(record);
        *media = record;
        // MFC throws a pointer that has to be deleted, the standard library an object. *media is
        // still null on this way out.
        return S_OK;
    } catch (CMemoryException* e) {
        e->Delete();
    } catch (std::bad_alloc&) {
    }
    return E_OUTOFMEMORY;
}

POSITION CCapturedMediaList::Find(LPCWSTR pathName) const
{
    const CString wanted(pathName ? pathName : L"");
    for (POSITION at = GetHeadPosition(); at;) {
        // GetNext moves the position on, so the one to return is saved first.
        const POSITION here = at;
        if (GetNext(at)->GetPathName().CompareNoCase(wanted) == 0)
            return here;
    }
    return nullptr;
}

void CCapturedMediaList::RemoveAll()
{
    // The list holds plain pointers and does not destroy what they point to, so each record is
    // taken off and deleted here.
    while (!IsEmpty())
        delete RemoveHead();
}

} // namespace QuarnAV
