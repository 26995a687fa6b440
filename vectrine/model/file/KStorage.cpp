/*
 * Holds one reference to an OLE storage and opens sub-storages, streams and archives inside it.
 * OpenArchive stacks an archive on a stream file, with a compressing file between them on request;
 * CloseArchive or AbortArchive takes that stack down again. Storages are transacted, so created or
 * destroyed elements last only once Commit has succeeded, on a sub-storage first and then on its
 * parent.
 */
#include "model/file/KStorage.h"

#include "model/file/CompressionFile.h"

#include <afxole.h>

IMPLEMENT_DYNAMIC(CKStorage, CObject)

namespace {

constexpr DWORD kStorageRead = STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READ;
constexpr DWORD kStorageCreate = STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// Read access only: a storage opened for reading grants no more to its streams.
constexpr DWORD kStreamRead = STGM_SHARE_EXCLUSIVE | STGM_READ;
// OLE demands exclusive sharing for the streams of a storage.
constexpr DWORD kStreamCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr int kBlockSize = 0x80000;
// zlib level 9 with kind 2.
constexpr int kLevelCode = 11;

bool IsOpenMode(int nMode)
{
    return (nMode & 1) != 0;
}

} // namespace

// With bNoAddRef the caller's reference passes to this object; either way Release gives back
// exactly one.
CKStorage::CKStorage(IStorage* pStorage, bool bNoAddRef) : m_pStorage(pStorage)
{
    if (m_pStorage != nullptr && !bNoAddRef)
        m_pStorage->AddRef();
}

CKStorage::CKStorage(LPCTSTR lpszPath, int nMode)
{
    Open(lpszPath, nMode);
}

CKStorage::CKStorage(CKStorage& rParent, LPCTSTR lpszName, int nMode)
{
    if (rParent.m_pStorage == nullptr)
        return;
    IStorage* pStorage = nullptr;
    const HRESULT hr = IsOpenMode(nMode) ? rParent.m_pStorage->OpenStorage(lpszName, nullptr, kStorageRead, nullptr, 0, &pStorage)
                                         : rParent.m_pStorage->CreateStorage(lpszName, kStorageCreate, 0, 0, &pStorage);
    // A failed call raises nothing and leaves the member null, so callers test IsOpen.
    if (SUCCEEDED(hr))
        m_pStorage = pStorage;
}

CKStorage::~CKStorage()
{
    Release();
}

BOOL CKStorage::Open(LPCTSTR lpszPath, int nMode)
{
    // Comes first so that this object's own exclusive hold on a file cannot block reopening it.
    // After a failure the object is empty, not back on its old storage.
    Release();
    IStorage* pStorage = nullptr;
    const HRESULT hr = IsOpenMode(nMode) ? StgOpenStorage(lpszPath, nullptr, kStorageRead, nullptr, 0, &pStorage)
                                         : StgCreateDocfile(lpszPath, kStorageCreate, 0, &pStorage);
    if (SUCCEEDED(hr))
        m_pStorage = pStorage;
    return m_pStorage != nullptr;
}

// Uncommitted changes are lost with the last reference. Nulling the pointer makes a second call
// harmless.
void CKStorage::Release()
{
    if (m_pStorage != nullptr) {
        m_pStorage->Release();
        m_pStorage = nullptr;
    }
}

void CKStorage::Commit(DWORD grfCommitFlags)
{
    const HRESULT hr = m_pStorage != nullptr ? m_pStorage->Commit(grfCommitFlags) : E_UNEXPECTED;
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

BOOL CKStorage::DestroyElement(LPCTSTR lpszName)
{
    return m_pStorage != nullptr && SUCCEEDED(m_pStorage->DestroyElement(lpszName));
}

CString CKStorage::GetName() const
{
    CString strName;
    STATSTG stat {};
    if (m_pStorage != nullptr && SUCCEEDED(m_pStorage->Stat(&stat, STATFLAG_DEFAULT))) {
        if (stat.pwcsName != nullptr) {
            strName = stat.pwcsName;
            // STATFLAG_DEFAULT makes Stat allocate the name, which the receiver must free.
            CoTaskMemFree(stat.pwcsName);
        }
    }
    return strName;
}

COleStreamFile* CKStorage::OpenStreamFile(LPCTSTR lpszName, int nMode)
{
    if (m_pStorage == nullptr)
        return nullptr;
    auto* pFile = new COleStreamFile;
    const BOOL bOpened = IsOpenMode(nMode) ? pFile->OpenStream(m_pStorage, lpszName, kStreamRead)
                                           : pFile->CreateStream(m_pStorage, lpszName, kStreamCreate);
    if (!bOpened) {
        delete pFile;
        return nullptr;
    }
    return pFile;
}

CCompressionFile* CKStorage::OpenCompressedStream(LPCTSTR lpszName, int nMode)
{
    COleStreamFile* pStream = OpenStreamFile(lpszName, nMode);
    if (pStream == nullptr)
        return nullptr;
    auto* pFile = new CCompressionFile(pStream, true, kBlockSize);
    pFile->SetLevel(kLevelCode);
    return pFile;
}

CArchive* CKStorage::OpenArchive(LPCTSTR lpszName, CDocument* pContext, int nMode, bool bCompressed)
{
    CFile* pFile = bCompressed ? static_cast<CFile*>(OpenCompressedStream(lpszName, nMode))
                               : static_cast<CFile*>(OpenStreamFile(lpszName, nMode));
    if (pFile == nullptr)
        return nullptr;
    // The archive does not own the file, so both have to be deleted, which CloseArchive and
    // AbortArchive do.
    auto* pArchive = new CArchive(pFile, IsOpenMode(nMode) ? CArchive::load : CArchive::store, 4096);
    pArchive->m_pDocument = pContext;
    return pArchive;
}

void CKStorage::CloseArchive(CArchive* pArchive)
{
    if (pArchive == nullptr)
        return;
    // Fetched first, because closing the archive clears its file pointer.
    CFile* pFile = pArchive->GetFile();
    try {
        // The archive flushes its buffer into the file, so it must close before the file does.
        pArchive->Close();
        pFile->Close();
    } catch (...) {
        // The caller learns of the failure; nothing is left behind.
        pArchive->Abort();
        pFile->Abort();
        // Abort has detached the archive from the file, so its destructor does not try to flush
        // again.
        delete pArchive;
        delete pFile;
        throw;
    }
    delete pArchive;
    delete pFile;
}

void CKStorage::AbortArchive(CArchive* pArchive)
{
    if (pArchive == nullptr)
        return;
    CFile* pFile = pArchive->GetFile();
    // Neither call writes out what the archive still buffers.
    pFile->Abort();
    pArchive->Abort();
    delete pArchive;
    delete pFile;
}

void CKStorage::CloseFile(CFile* pFile)
{
    if (pFile == nullptr)
        return;
    try {
        pFile->Close();
    } catch (...) {
        pFile->Abort();
        delete pFile;
        throw;
    }
    delete pFile;
}
