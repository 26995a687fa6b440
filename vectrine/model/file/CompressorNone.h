// Stored blocks: the packed bytes are the data.
#pragma once

#include "model/file/Compressor.h"

class CCompressorNone : public CCompressor
{
    DECLARE_DYNAMIC(CCompressorNone)
public:
    CCompressorNone() : CCompressor(1, 1) {}

    BYTE* Compress(const BYTE* pSource, int& rLength) override;
    BYTE* Decompress(const BYTE* pSource, int nPacked, int nUnpacked) override;
    // Equality is the whole test, as nothing is compressed: 500 packed bytes must claim 500 plain
    // ones. Decompress itself refuses a zero length.
    bool CanExpand(UINT nPacked, UINT nUnpacked) const override { return nPacked == nUnpacked; }
};
