// JPEG data from outside through the reader's libjpeg glue: the size at each scale
// and a decode at each scale into an engine bitmap.
#include "engine/bitmaps/Bitmap.h"
#include "readers/jpeg/JPEGDecoder.h"

#include <afxfile.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    for (UINT denominator : { 1u, 2u, 4u, 8u }) {
        CMemFile file(bytes.empty() ? nullptr : bytes.data(), UINT(bytes.size()));
        QuarnAV::CJPEGDecoder decoder;
        decoder.SetScaleDenominator(denominator);
        LONG width = 0, height = 0;
        if (!decoder.ReadSize(&file, width, height))
            return 0;
        file.SeekToBegin();
        Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
        decoder.Decode(bitmap.Get(), &file);
    }
    return 0;
}
