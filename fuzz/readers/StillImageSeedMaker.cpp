// Seeds for the still-image target: small pictures of every format the toolkit
// writes, at each depth it takes, one with alpha and a palette one.
#include <vnimaging.h>
#include <vnpath.h>

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    const struct {
        int format;
        const char* extension;
        LONG bits;
    } pictures[] = {
        { IMG_FILE_PNG, "png", 32 }, { IMG_FILE_PNG, "png", 24 }, { IMG_FILE_PNG, "png", 8 },
        { IMG_FILE_GIF, "gif", 8 },  { IMG_FILE_TIFF, "tif", 24 }, { IMG_FILE_TIFF, "tif", 32 },
        { IMG_FILE_JPEG, "jpg", 24 }, { IMG_FILE_BMP, "bmp", 24 },  { IMG_FILE_BMP, "bmp", 8 },
    };
    IMGBITMAPHANDLE image;
    if (ImgCreateBitmap(&image, 13, 6, 32) != IMG_SUCCESS)
        return 1;
    for (LONG y = 0; y < image.Height; ++y)
        for (LONG x = 0; x < image.BytesPerLine; ++x)
            ImgGetRow(&image, y)[x] = BYTE(x * 19 + y * 7);
    int n = 0;
    for (const auto& p : pictures) {
        const std::string name = folder + "/seed" + std::to_string(n++) + "." + p.extension;
        if (ImgSaveFile(VnFromNativePath(name).c_str(), &image, p.format, p.bits, 0) != IMG_SUCCESS)
            return 1;
    }
    ImgFreeBitmap(&image);
    return 0;
}
