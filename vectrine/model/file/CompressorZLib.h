// zlib blocks (kind 3); the level code picks zlib's level.
#pragma once

#include "model/file/Compressor.h"

class CCompressorZLib : public CCompressor
{
    DECLARE_DYNAMIC(CCompressorZLib)
public:
    explicit CCompressorZLib(int nLevel) : CCompressor(3, nLevel) {}

    // zlib's level for a level code, -1 for a code that has none.
    static int ZLibLevel(int nLevelCode);

    BYTE* Compress(const BYTE* pSource, int& rLength) override;
    BYTE* Decompress(const BYTE* pSource, int nPacked, int nUnpacked) override;
    bool CanExpand(UINT nPacked, UINT nUnpacked) const override;
};
