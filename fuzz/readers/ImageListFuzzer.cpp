// "stv" image lists from outside: opened, and each image read into a new bitmap and
// into the bitmap held from the one before, as the image-list reader does.
#include <Common/PNGListFile.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_stv_" + std::to_string(getpid()) + ".stv";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    {
        QCPNGListFile list;
        if (list.ReadOpen(CString(path.c_str()))) {
            IMGBITMAPHANDLE held;
            ImgInitBitmapHandle(&held);
            for (UINT i = 0; i < list.GetImageCount() && i < 16; ++i) {
                if (i == 0) {
                    list.ImageCreateRead(0, &held);
                    continue;
                }
                list.ImageRead(i, &held);
            }
            ImgFreeBitmap(&held);
        }
    }
    std::remove(path.c_str());
    return 0;
}
