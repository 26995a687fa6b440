// A compound file as read: its sector layout, and the tree of its storages
// and streams, every chain checked when the file is opened. Loading a
// damaged or hostile file gives a failure code, and what it allocates is
// bounded by the file's own size. Internal.
#pragma once
#include "ByteIo.h"
#include "CfbNode.h"

namespace oleimpl {

class CfbImage {
public:
    // S_OK with the image and its tree; STG_E_FILEALREADYEXISTS for what is
    // not a compound file, STG_E_INVALIDHEADER for a header this code cannot
    // read, STG_E_DOCFILECORRUPT for damage, STG_E_READFAULT when reading fails.
    static HRESULT Load(std::shared_ptr<ByteSource> source, std::shared_ptr<CfbImage> &image, std::shared_ptr<Node> &root);
    // Whether the bytes start like a compound file.
    static bool HasSignature(ByteSource &source);

    // cb bytes at offset of a stream laid on chain (within the chain).
    HRESULT ReadChain(const std::vector<uint32_t> &chain, bool bMini, ULONGLONG offset, BYTE *p, size_t cb) const;
    unsigned SectorShift() const { return m_sectorShift; }
    // Reads from other bytes from now on (the same ones, kept elsewhere).
    void ReplaceSource(std::shared_ptr<ByteSource> source) { m_source = std::move(source); }
    ByteSource &Source() const { return *m_source; }

private:
    HRESULT ReadSectors(const std::vector<uint32_t> &chain, ULONGLONG offset, BYTE *p, size_t cb) const;

    std::shared_ptr<ByteSource> m_source;
    unsigned m_sectorShift = 9;
    std::vector<uint32_t> m_miniStreamChain;
};

} // namespace oleimpl
