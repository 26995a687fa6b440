// The engine's own DV decoder on the input as a frame of exactly its length
// and as a frame of each DV size (the input repeated to fill it), into a
// bitmap of the frame's size and one smaller; the sanitizers catch any access
// beyond the frame, the planes or the bitmaps.
#include "readers/dv/DVSoftwareDecoder.h"

#include "engine/bitmaps/Bitmap.h"
#include "engine/bitmaps/BitmapAllocator.h"

#include <cstdint>
#include <vector>

using namespace QuarnAV;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CDVSoftwareDecoder decoder;
    CBitmapPtr full, small;
    const CBitmapAllocator maker;
    if (!maker.CreateBitmap(full, 720, 576, Kernel::PixelFormat(1), false, OriginType_TopDown)
        || !maker.CreateBitmap(small, 97, 31, Kernel::PixelFormat(1), false, OriginType_TopDown))
        return 0;
    std::vector<BYTE> frame(data, data + size);
    decoder.DecodeFrame(frame.empty() ? nullptr : frame.data(), frame.size(), *full);
    if (size == 0)
        return 0;
    for (size_t bytes : { size_t(120000), size_t(144000) }) {
        std::vector<BYTE> whole(bytes);
        for (size_t i = 0; i < bytes; ++i)
            whole[i] = data[i % size];
        decoder.DecodeFrame(whole.data(), whole.size(), *full);
        decoder.DecodeFrame(whole.data(), whole.size(), *small);
    }
    return 0;
}
