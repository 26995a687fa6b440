// Seeds for the imaging fuzz targets, chosen by the corpus folder's name:
// small pictures of every format the toolkit writes, stored bitmaps of every
// form, or Photo CD overviews.
#include "model/bitmaps/LockedLTB.h"

#include <afx.h>
#include <vnimaging.h>
#include <winbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Writes one of three seed sets, chosen by the folder path in main, with Write putting each
// finished buffer in its own file. Pictures encodes one small bitmap in many formats through the
// imaging library, Stored serializes a bitmap in two forms and lays out an older form by hand, and
// Overviews builds its files byte by byte. A file that can't be opened is skipped silently, and
// the folder must already exist.
void Write(const std::string& path, const BYTE* bytes, size_t size)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes, 1, size, f);
        std::fclose(f);
    }
}

void Pictures(const std::string& folder)
{
    IMGBITMAPHANDLE bitmap;
    ImgCreateBitmap(&bitmap, 12, 9, 32);
    for (LONG y = 0; y < 9; ++y)
        for (LONG x = 0; x < 12; ++x) {
            BYTE* p = ImgGetRow(&bitmap, y) + x * 4;
            // The factors keep the gradients within a byte: x ends at 11 and gives 220, y ends at
            // 8 and gives 224, and the fourth byte runs from 255 down to 244.
            p[0] = BYTE(x * 20), p[1] = BYTE(y * 28), p[2] = BYTE(90), p[3] = BYTE(255 - x);
        }
    struct Seed {
        int format;
        LONG bits;
        const char* name;
    };
    const Seed seeds[] = {
        { IMG_FILE_PNG, 32, "rgba.png" }, { IMG_FILE_PNG, 8, "palette.png" }, { IMG_FILE_JPEG, 24, "photo.jpg" },
        { IMG_FILE_JPEG, 8, "grey.jpg" }, { IMG_FILE_TIFF, 32, "rgba.tif" }, { IMG_FILE_TIFF, 8, "palette.tif" },
        { IMG_FILE_GIF, 8, "palette.gif" }, { IMG_FILE_BMP, 24, "rgb.bmp" }, { IMG_FILE_BMP, 8, "palette.bmp" },
        { IMG_FILE_BMP, 32, "rgba.bmp" }, { IMG_FILE_JP2, 24, "rgb.jp2" }, { IMG_FILE_J2K, 32, "rgba.j2k" },
    };
    for (const Seed& s : seeds) {
        HGLOBAL memory = nullptr;
        size_t size = 0;
        // A format that fails to save costs only its own seed.
        if (ImgSaveMemory(&bitmap, &memory, &size, s.format, s.bits, 0) != IMG_SUCCESS)
            continue;
        Write(folder + "/" + s.name, static_cast<const BYTE*>(GlobalLock(memory)), size);
        GlobalUnlock(memory);
        GlobalFree(memory);
    }
    ImgFreeBitmap(&bitmap);
}

void Stored(const std::string& folder)
{
    LockedLTB bitmap;
    bitmap.Create(6, 4, 32, Kernel::ColourOrder_BGR, Kernel::Origin_TopDown, true, 0x80336699);
    for (bool asFile : { false, true }) {
        // The setting is static, so it holds for the class and stays true after the loop.
        LockedLTB::SetStoreAsImageFile(asFile);
        CMemFile file;
        {
            // The archive is closed and destroyed before the file's length is read, so its
            // buffered bytes are counted.
            CArchive ar(&file, CArchive::store);
            bitmap.Serialize(ar);
            ar.Close();
        }
        const ULONGLONG size = file.GetLength();
        // Detach gives up the buffer, so the length is taken first and the block is freed here by
        // hand.
        BYTE* bytes = file.Detach();
        Write(folder + (asFile ? "/picture-file" : "/raw"), bytes, size_t(size));
        std::free(bytes);
    }
    // The older raw form: width, height, depth, one value, four unused, a count and the pixels.
    std::vector<BYTE> older;
    // Appends the value with its low byte first: 24 becomes 18 00 00 00 in hex, and -100 becomes
    // 9C FF FF FF.
    auto put = [&](DWORD v) {
        for (int i = 0; i < 4; ++i)
            older.push_back(BYTE(v >> (8 * i)));
    };
    for (DWORD v : { DWORD(-100), DWORD(10), DWORD(1), DWORD(1), DWORD(0), DWORD(0), DWORD(3), DWORD(2), DWORD(24),
                     DWORD(0), DWORD(0), DWORD(0), DWORD(0), DWORD(0), DWORD(24) })
        put(v);
    // The 24 bytes match the count above: three 24-bit pixels take 9 bytes, padded to 12, for two
    // rows.
    for (int i = 0; i < 24; ++i)
        older.push_back(BYTE(i * 9));
    Write(folder + "/older-raw", older.data(), older.size());
}

// Overviews of none to two thumbnails, one of them on its side.
void Overviews(const std::string& folder)
{
    for (int count = 0; count <= 2; ++count) {
        std::vector<BYTE> bytes(2048, 0);
        std::copy_n("PHOTO_CD", 8, bytes.begin());
        bytes[9] = BYTE(count);
        // Without thumbnails the table is left out, so that file is just the 2048-byte header.
        std::vector<BYTE> table(count ? 2048 : 0, 0);
        for (int i = 0; i < count; ++i) {
            const std::string name = "IMG000" + std::to_string(i + 1) + ".PCD";
            // A name such as IMG0001.PCD takes 11 of the 16 bytes in its entry, leaving byte 12
            // free for the value set next.
            std::copy(name.begin(), name.end(), table.begin() + i * 16);
            table[size_t(i) * 16 + 12] = BYTE(i);
        }
        bytes.insert(bytes.end(), table.begin(), table.end());
        // Each thumbnail takes 192 * 128 * 3 / 2 = 36864 bytes, so one picture makes a file of
        // 40960 bytes and two make 77824.
        for (int i = 0; i < count; ++i)
            for (size_t b = 0; b < 192 * 128 * 3 / 2; ++b)
                bytes.push_back(BYTE(b * (i + 3) / 7));
        Write(folder + "/overview" + std::to_string(count), bytes.data(), bytes.size());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    // The search covers the whole path, so a parent folder's name can choose the set too; names
    // that match neither test get the pictures.
    if (folder.find("ltb_stored") != std::string::npos)
        Stored(folder);
    else if (folder.find("pcd_overview") != std::string::npos)
        Overviews(folder);
    else
        Pictures(folder);
    return 0;
}
