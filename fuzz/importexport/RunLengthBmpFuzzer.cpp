// Run-length coded BMP pictures (8 and 4 bits) as a file, a drop or a paste
// brings them: the first three bytes choose the kind, the width and the
// height, and the rest is the run-length stream behind a header and a grey
// colour table; the picture is read at each depth the importers ask for.
#include <vnimaging.h>
#include <winbase.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    Put16(out, at, v);
    Put16(out, at + 2, v >> 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool four = data[0] & 1;
    // Bit 1: the size of the bits as the header gives it is a lie (past the end).
    const bool lyingSize = data[0] & 2;
    // Bit 2: a height counted downwards, which run-length pictures may not have.
    const bool topDown = data[0] & 4;
    const int width = 1 + data[1], height = 1 + (data[2] & 63);
    const uint32_t colours = four ? 16 : 256;
    const size_t tableAt = 14 + 40, bitsAt = tableAt + colours * 4;
    const size_t stream = size - 3;
    std::vector<uint8_t> file(bitsAt + stream, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, uint32_t(file.size()));
    Put32(file, 10, uint32_t(bitsAt));
    Put32(file, 14, 40);
    Put32(file, 18, uint32_t(width));
    Put32(file, 22, uint32_t(topDown ? -height : height));
    Put16(file, 26, 1);
    Put16(file, 28, four ? 4 : 8);
    Put32(file, 30, four ? 2 : 1);
    Put32(file, 34, uint32_t(lyingSize ? stream + 4096 : stream));
    Put32(file, 46, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t grey = uint8_t(i * 255 / (colours - 1));
        file[tableAt + i * 4] = file[tableAt + i * 4 + 1] = file[tableAt + i * 4 + 2] = grey;
    }
    if (stream)
        std::memcpy(file.data() + bitsAt, data + 3, stream);

    IMGFILEINFO info {};
    if (ImgFileInfoMemory(file.data(), file.size(), &info, nullptr) != IMG_SUCCESS)
        return 0;
    for (LONG bits : { 0, 8, 24, 32 }) {
        IMGBITMAPHANDLE bitmap;
        ImgInitBitmapHandle(&bitmap);
        if (ImgLoadMemory(file.data(), file.size(), &bitmap, bits, IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
            continue;
        // Every row of what loaded is there to be read.
        volatile uint8_t sink = 0;
        for (LONG y = 0; y < bitmap.Height; ++y)
            sink = sink + ImgGetRow(&bitmap, y)[0];
        ImgFreeBitmap(&bitmap);
    }
    return 0;
}
