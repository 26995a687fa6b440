/*
 * Copies bytes unchanged both ways into a malloc buffer that the caller frees.
 */
#include "model/file/CompressorNone.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CCompressorNone, CCompressor)

namespace {

BYTE* CopyBytes(const BYTE* pSource, int nLength)
{
    auto* pCopy = static_cast<BYTE*>(malloc(static_cast<size_t>(nLength)));
    if (pCopy == nullptr)
        AfxThrowMemoryException();
    memcpy(pCopy, pSource, static_cast<size_t>(nLength));
    return pCopy;
}

} // namespace

BYTE* CCompressorNone::Compress(const BYTE* pSource, int& rLength)
{
    if (pSource == nullptr || rLength <= 0)
        return nullptr;
    // rLength already holds the packed count, since stored data keeps its size.
    return CopyBytes(pSource, rLength);
}

BYTE* CCompressorNone::Decompress(const BYTE* pSource, int nPacked, int nUnpacked)
{
    // Differing sizes mean a damaged header: 100 stored bytes cannot unpack to 120.
    if (pSource == nullptr || nPacked <= 0 || nPacked != nUnpacked)
        return nullptr;
    return CopyBytes(pSource, nPacked);
}
