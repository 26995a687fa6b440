// A storage of a compound file. Internal.
#pragma once
#include "ElementBase.h"
#include "com/ComObject.h"

namespace oleimpl {

// {3A7D5C21-9E44-4B8A-A1F2-6C0E8B7D5A12}: asks a storage for its object.
DEFINE_GUID(IID_VnStorageImpl, 0x3A7D5C21, 0x9E44, 0x4B8A, 0xA1, 0xF2, 0x6C, 0x0E, 0x8B, 0x7D, 0x5A, 0x12);

class StorageImpl : public IStorage, public ElementBase, public ObjectRoot {
public:
    // A root (base null) or an element opened in a storage at depth - 1; a
    // transacted one works on node, a copy of base.
    StorageImpl(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, std::shared_ptr<Node> base, DWORD mode, bool bRoot, int depth);

    BEGIN_COM_MAP(StorageImpl)
        COM_INTERFACE_ENTRY_IID(IID_IStorage, IStorage)
        COM_INTERFACE_ENTRY_FUNC(IID_VnStorageImpl, 0, Self)
    END_COM_MAP()

    // The last reference to a root of a direct-mode file completes the file.
    void FinalRelease();
    STDMETHODIMP CreateStream(const OLECHAR *pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2, IStream **ppstm) override;
    STDMETHODIMP OpenStream(const OLECHAR *pwcsName, void *reserved1, DWORD grfMode, DWORD reserved2, IStream **ppstm) override;
    STDMETHODIMP CreateStorage(const OLECHAR *pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2, IStorage **ppstg) override;
    STDMETHODIMP OpenStorage(const OLECHAR *pwcsName, IStorage *pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved, IStorage **ppstg) override;
    STDMETHODIMP CopyTo(DWORD ciidExclude, const IID *rgiidExclude, SNB snbExclude, IStorage *pstgDest) override;
    STDMETHODIMP MoveElementTo(const OLECHAR *pwcsName, IStorage *pstgDest, const OLECHAR *pwcsNewName, DWORD grfFlags) override;
    STDMETHODIMP Commit(DWORD grfCommitFlags) override;
    STDMETHODIMP Revert() override;
    STDMETHODIMP EnumElements(DWORD reserved1, void *reserved2, DWORD reserved3, IEnumSTATSTG **ppenum) override;
    STDMETHODIMP DestroyElement(const OLECHAR *pwcsName) override;
    STDMETHODIMP RenameElement(const OLECHAR *pwcsOldName, const OLECHAR *pwcsNewName) override;
    STDMETHODIMP SetElementTimes(const OLECHAR *pwcsName, const FILETIME *pctime, const FILETIME *patime, const FILETIME *pmtime) override;
    STDMETHODIMP SetClass(REFCLSID clsid) override;
    STDMETHODIMP SetStateBits(DWORD grfStateBits, DWORD grfMask) override;
    STDMETHODIMP Stat(STATSTG *pstatstg, DWORD grfStatFlag) override;

private:
    bool Transacted() const { return (m_mode & STGM_TRANSACTED) != 0; }
    void Touch();
    HRESULT OpenChild(const OLECHAR *pwcsName, DWORD grfMode, bool bStream, bool bCreate, void **ppv);
    // The object itself, for the library's own use; not counted.
    static HRESULT WINAPI Self(void *pv, REFIID, void **ppv, DWORD_PTR);

    bool m_bRoot;
    int m_depth;
};

// Copies the elements of source into dest (through its interface), as
// IStorage::CopyTo does.
HRESULT CopyStorageContents(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> source, IStorage *pDest, bool bStreams, bool bStorages,
    const std::vector<std::u16string> &excludedKeys);

} // namespace oleimpl
