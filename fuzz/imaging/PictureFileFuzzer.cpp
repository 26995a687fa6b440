// Reads the bytes as a picture file of whatever format its signature gives:
// the information, then every page asked for at each depth, then a save of
// what loaded (PNG, and GIF through the colour reduction), and the 8-bit
// picture as a region of itself.
#include <vnimaging.h>
#include <winbase.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IMGFILEINFO info {};
    // Pictures that claim many megapixels cost their allocation and nothing
    // more to the parsers; they are left out to keep the runs fast.
    if (ImgFileInfoMemory(data, size, &info, nullptr) != IMG_SUCCESS ||
        static_cast<long long>(info.Width) * info.Height > (1 << 22))
        return 0;
    IMGLOADOPTIONS options;
    ImgGetDefaultLoadOptions(&options);
    // The last byte picks a page, so multi-page inputs reach later pages too.
    options.PageNumber = size ? data[size - 1] % 4 : 0;
    for (LONG bits : { 0, 8, 32 }) {
        IMGBITMAPHANDLE bitmap;
        ImgInitBitmapHandle(&bitmap);
        IMGFILEINFO loaded {};
        if (ImgLoadMemory(data, size, &bitmap, bits, IMG_ORDER_BGR, &options, &loaded) != IMG_SUCCESS)
            continue;
        if (bits == 32) {
            HGLOBAL memory = nullptr;
            size_t saved = 0;
            for (int format : { IMG_FILE_PNG, IMG_FILE_GIF })
                if (ImgSaveMemory(&bitmap, &memory, &saved, format, format == IMG_FILE_GIF ? 8 : 0, 0) ==
                    IMG_SUCCESS)
                    GlobalFree(memory);
        } else if (bits == 8 && ImgSetBitmapRegionMask(&bitmap, &bitmap, 0) == IMG_SUCCESS) {
            UINT count = 0;
            ImgGetBitmapRegionRects(&bitmap, nullptr, &count);
        }
        ImgFreeBitmap(&bitmap);
    }
    return 0;
}
