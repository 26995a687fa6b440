// A stream of a compound file. Internal.
#pragma once
#include "ElementBase.h"
#include "com/ComObject.h"

namespace oleimpl {

// Presents a node of a compound file as a COM stream, with the document, node and access mode
// handed to ElementBase and only the seek position kept here, so several streams can work on one
// node independently.
class StreamImpl : public IStream, public ElementBase, public ObjectRoot {
public:
    StreamImpl(std::shared_ptr<Docfile> doc, std::shared_ptr<Node> node, DWORD mode);

    // ISequentialStream is a base of IStream, so both identifiers are served by the same IStream
    // pointer.
    BEGIN_COM_MAP(StreamImpl)
        COM_INTERFACE_ENTRY_IID(IID_IStream, IStream)
        COM_INTERFACE_ENTRY_IID(IID_ISequentialStream, IStream)
    END_COM_MAP()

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

    // Byte offset for the next Read or Write, used under the document's mutex; it may lie past the
    // end after a Seek.
    ULONGLONG m_pos = 0;
};

} // namespace oleimpl
