// One storage of the document's compound file: the file itself or a
// sub-storage. Opens its streams as stream files, block-compressed files
// and archives. Mode 1 opens an existing element for reading (and is the
// archive's load mode); 0 creates one for writing.
#pragma once

#include <afx.h>
#include <objidl.h>

class CCompressionFile;
class COleStreamFile;

class CKStorage : public CObject
{
    DECLARE_DYNAMIC(CKStorage)
public:
    enum { modeCreate = 0, modeOpen = 1 };

    // Wraps a storage handed over by OLE; takes a reference unless bNoAddRef.
    CKStorage(IStorage* pStorage, bool bNoAddRef);
    CKStorage(LPCTSTR lpszPath, int nMode);
    // A sub-storage; holds nothing when the parent holds nothing.
    CKStorage(CKStorage& rParent, LPCTSTR lpszName, int nMode);
    ~CKStorage() override;

    BOOL Open(LPCTSTR lpszPath, int nMode);
    void Release();
    IStorage* GetStorage() const { return m_pStorage; }
    bool IsOpen() const { return m_pStorage != nullptr; }

    // Raises a COleException with the failure code.
    void Commit(DWORD grfCommitFlags = STGC_DEFAULT);
    BOOL DestroyElement(LPCTSTR lpszName);
    CString GetName() const;

    // Null on failure; the caller closes what it gets with CloseFile or CloseArchive.
    COleStreamFile* OpenStreamFile(LPCTSTR lpszName, int nMode);
    CCompressionFile* OpenCompressedStream(LPCTSTR lpszName, int nMode);
    CArchive* OpenArchive(LPCTSTR lpszName, CDocument* pContext, int nMode, bool bCompressed);

    static void CloseArchive(CArchive* pArchive);
    static void AbortArchive(CArchive* pArchive);
    static void CloseFile(CFile* pFile);

private:
    IStorage* m_pStorage { nullptr };
};
