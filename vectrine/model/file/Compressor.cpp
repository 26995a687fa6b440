/*
 * Picks a new compressor, owned by the caller; level 1 is tested first and wins over kinds 2 and
 * 3.
 */
#include "model/file/Compressor.h"

#include "model/file/CompressorNone.h"
#include "model/file/CompressorZLib.h"

IMPLEMENT_DYNAMIC(CCompressor, CObject)

CCompressor* CreateCompressor(int nKind, int nLevel)
{
    if (nKind == 1 || nLevel == 1)
        return new CCompressorNone;
    if (nKind == 2 || nKind == 3)
        return new CCompressorZLib(nLevel);
    return nullptr;
}
