// The storage and stream objects of a compound file. Internal.
#pragma once
#include "Docfile.h"
#include <atomic>

namespace oleimpl {

// {3A7D5C21-9E44-4B8A-A1F2-6C0E8B7D5A12}: asks a storage for its object.
DEFINE_GUID(IID_VnStorageImpl, 0x3A7D5C21, 0x9E44, 0x4B8A, 0xA1, 0xF2, 0x6C, 0x0E, 0x8B, 0x7D, 0x5A, 0x12);

class ElementBase {
public:
    // Registers with the file; the caller holds its lock.
    ElementBase(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, DWORD mode);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    // The node as the parent storage has it (a transacted storage works on
    // a copy of it).
    const Node *OpenedNode() const { return m_base ? m_base.get() : m_node.get(); }
    const Node *WorkingNode() const { return m_node.get(); }
    void MarkReverted() { m_bReverted = true; }
    bool IsReverted() const { return m_bReverted; }

protected:
    bool CanRead() const { return (m_mode & 3) != STGM_WRITE; }
    bool CanWrite() const { return (m_mode & 3) != STGM_READ; }

    std::shared_ptr<Docfile> m_doc;
    std::shared_ptr<Node> m_node;
    std::shared_ptr<Node> m_base;
    DWORD m_mode;
    bool m_bReverted = false;
};

class StreamImpl final : public IStream, public ElementBase {
public:
    StreamImpl(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, DWORD mode);

    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Read(void *pv, ULONG cb, ULONG *pcbRead) override;
    STDMETHODIMP Write(const void *pv, ULONG cb, ULONG *pcbWritten) override;
    STDMETHODIMP Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition) override;
    STDMETHODIMP SetSize(ULARGE_INTEGER libNewSize) override;
    STDMETHODIMP CopyTo(IStream *pstm, ULARGE_INTEGER cb, ULARGE_INTEGER *pcbRead, ULARGE_INTEGER *pcbWritten) override;
    STDMETHODIMP Commit(DWORD grfCommitFlags) override;
    STDMETHODIMP Revert() override;
    STDMETHODIMP LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
    STDMETHODIMP Stat(STATSTG *pstatstg, DWORD grfStatFlag) override;
    STDMETHODIMP Clone(IStream **ppstm) override;

private:
    HRESULT CheckSize(ULONGLONG size) const;

    std::atomic<ULONG> m_refs { 0 };
    ULONGLONG m_pos = 0;
};

class StorageImpl final : public IStorage, public ElementBase {
public:
    // A root (base null) or an element opened in a storage at depth - 1; a
    // transacted one works on node, a copy of base.
    StorageImpl(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, std::shared_ptr<Node> base, DWORD mode, bool bRoot, int depth);

    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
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

    std::atomic<ULONG> m_refs { 0 };
    bool m_bRoot;
    int m_depth;
};

// Copies the elements of source into dest (through its interface), as
// IStorage::CopyTo does.
HRESULT CopyStorageContents(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> source, IStorage *pDest, bool bStreams, bool bStorages,
    const std::vector<std::u16string> &excludedKeys);

// An enumerator over a snapshot of elements; each Next hands out its own names.
struct StatItem {
    STATSTG st;  // pwcsName unused
    std::wstring name;
};
HRESULT MakeStatStgEnum(std::vector<StatItem> items, IEnumSTATSTG **ppenum);

} // namespace oleimpl
