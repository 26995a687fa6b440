/*
 * Packs and unpacks one block with zlib's single-call functions, in malloc buffers the caller
 * frees. Compress turns the level code held by the base class into a zlib level; Decompress needs
 * only the exact plain size.
 */
#include "model/file/CompressorZLib.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CCompressorZLib, CCompressor)

namespace {

// Deflate cannot expand one byte into more than 1032.
constexpr ULONGLONG kMaxExpansion = 1032;

} // namespace

int CCompressorZLib::ZLibLevel(int nLevelCode)
{
    // Codes 3 to 11 are zlib levels 1 to 9 shifted by two, and code 2 gives 5 as code 7 does.
    // Compress refuses the -1 of other codes before zlib could read it as its default level.
    switch (nLevelCode) {
    case 2: return 5;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    case 7: return 5;
    case 8: return 6;
    case 9: return 7;
    case 10: return 8;
    case 11: return 9;
    default: return -1;
    }
}

BYTE* CCompressorZLib::Compress(const BYTE* pSource, int& rLength)
{
    const int nLevel = ZLibLevel(GetLevel());
    if (pSource == nullptr || rLength <= 0 || nLevel < 0) {
        rLength = 0;
        return nullptr;
    }
    const uLong nSource = static_cast<uLong>(rLength);
    // compressBound is the room compress2 needs to be sure of success; 1000 bytes get 1132 from
    // the first formula.
    uLongf nPacked = std::max<uLong>(nSource * 11 / 10 + 32, compressBound(nSource));
    auto* pPacked = static_cast<BYTE*>(malloc(nPacked));
    if (pPacked == nullptr)
        AfxThrowMemoryException();
    if (compress2(pPacked, &nPacked, pSource, nSource, nLevel) != Z_OK) {
        free(pPacked);
        rLength = 0;
        return nullptr;
    }
    // Returns the unused tail; if realloc fails, the old block is still valid and is used as it
    // is.
    if (auto* pShrunk = static_cast<BYTE*>(realloc(pPacked, nPacked)))
        pPacked = pShrunk;
    rLength = static_cast<int>(nPacked);
    return pPacked;
}

BYTE* CCompressorZLib::Decompress(const BYTE* pSource, int nPacked, int nUnpacked)
{
    if (pSource == nullptr || nPacked <= 0 || nUnpacked <= 0
        || !CanExpand(static_cast<UINT>(nPacked), static_cast<UINT>(nUnpacked)))
        return nullptr;
    auto* pUnpacked = static_cast<BYTE*>(malloc(static_cast<size_t>(nUnpacked)));
    if (pUnpacked == nullptr)
        AfxThrowMemoryException();
    uLongf nExpanded = static_cast<uLongf>(nUnpacked);
    // A block that expands to fewer bytes than its header says is as damaged
    // as one that does not expand.
    if (uncompress(pUnpacked, &nExpanded, pSource, static_cast<uLong>(nPacked)) != Z_OK
        || nExpanded != static_cast<uLongf>(nUnpacked)) {
        free(pUnpacked);
        return nullptr;
    }
    return pUnpacked;
}

bool CCompressorZLib::CanExpand(UINT nPacked, UINT nUnpacked) const
{
    // Multiplied in 64 bits, because 1032 times the packed size passes 32 bits from about 4.2
    // million bytes. Ten packed bytes may claim at most 10320.
    return nPacked > 0 && nUnpacked > 0 && static_cast<ULONGLONG>(nUnpacked) <= static_cast<ULONGLONG>(nPacked) * kMaxExpansion;
}
