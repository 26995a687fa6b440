// Seeds for the image-list target: small lists of 24-, 32- and 8-bit images,
// written by the list writer into the folder given.
#include <Common/PNGListFile.h>

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    for (LONG bits : { 8, 24, 32 }) {
        QCPNGListFile list;
        if (!list.WriteOpen(CString((folder + "/seed" + std::to_string(bits) + ".stv").c_str()), 12))
            return 1;
        for (int n = 0; n < 3; ++n) {
            IMGBITMAPHANDLE image;
            if (ImgCreateBitmap(&image, 9, 4, bits) != IMG_SUCCESS)
                return 1;
            for (LONG y = 0; y < image.Height; ++y)
                for (LONG x = 0; x < image.BytesPerLine; ++x)
                    ImgGetRow(&image, y)[x] = BYTE(x * 11 + y * 5 + n);
            list.ImageWrite(&image);
            ImgFreeBitmap(&image);
        }
        if (!list.Close())
            return 1;
    }
    return 0;
}
