// One block's packing: a compressor knows its kind (1 stored, 3 zlib) and
// the level code it was made with. Buffers it returns come from malloc and
// the caller frees them.
#pragma once

#include <afx.h>

class CCompressor : public CObject
{
    DECLARE_DYNAMIC(CCompressor)
public:
    CCompressor(int nKind, int nLevel) : m_nKind(nKind), m_nLevel(nLevel) {}

    int GetKind() const { return m_nKind; }
    int GetLevel() const { return m_nLevel; }
    void SetLevel(int nLevel) { m_nLevel = nLevel; }

    // The packed bytes, with rLength set to their count; null on failure.
    virtual BYTE* Compress(const BYTE* pSource, int& rLength) = 0;
    // Exactly nUnpacked bytes expanded from nPacked; null on failure.
    virtual BYTE* Decompress(const BYTE* pSource, int nPacked, int nUnpacked) = 0;
    // Whether nPacked bytes can expand to nUnpacked at all: a block header
    // claiming more is damage, and is refused before anything is allocated.
    virtual bool CanExpand(UINT nPacked, UINT nUnpacked) const = 0;

private:
    int m_nKind;
    int m_nLevel;
};

// Stored blocks for kind 1 or level code 1, zlib for kinds 2 and 3; null otherwise.
CCompressor* CreateCompressor(int nKind, int nLevel);
