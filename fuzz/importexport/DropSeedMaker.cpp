// Writes what other programs drop into the folder given: packed DIBs (24-bit
// and 32-bit with alpha), an enhanced metafile, a metafile picture and a file
// list, each whole, as the drop readers' starting corpus.
#include <afx.h>
#include <vngdi.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Builds five drop payloads in memory and writes each to its own file. The DIBs and the file list
// are laid out by hand, while both metafiles are recorded by GDI from the same drawing in Draw and
// copied out as bits. The layouts must agree with what the drop readers expect, above all the 12
// bytes before the metafile picture's bits. Writing stops at the first failure and main then
// returns 1.
Bytes PackedDib(int bits)
{
    // Rows are rounded up to whole 32-bit units: four pixels give 12 bytes at 24 bits and 16 at 32
    // bits.
    const int stride = ((4 * bits + 31) / 32) * 4;
    // With three rows the sizes are 76 and 88 bytes; the 0x80 fill also gives the 32-bit pixels a
    // half-transparent alpha.
    Bytes bytes(sizeof(BITMAPINFOHEADER) + size_t(stride) * 3, 0x80);
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = 4;
    header.biHeight = 3;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    header.biXPelsPerMeter = header.biYPelsPerMeter = 3780;
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

void Draw(HDC dc)
{
    ::Rectangle(dc, 0, 0, 96, 48);
    ::Ellipse(dc, 10, 10, 60, 40);
    const POINT line[] = { { 0, 0 }, { 50, 20 }, { 90, 5 } };
    ::Polyline(dc, line, 3);
    ::TextOutW(dc, 5, 5, L"drop", 4);
}

Bytes EnhMetafile()
{
    // The frame is in hundredths of a millimetre, so this is 1 by 0.5 inch.
    const RECT frame { 0, 0, 2540, 1270 };
    HDC dc = ::CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Draw(dc);
    HENHMETAFILE handle = ::CloseEnhMetaFile(dc);
    // The call without a buffer returns the size needed, and the second call fills it.
    Bytes bytes(::GetEnhMetaFileBits(handle, 0, nullptr));
    ::GetEnhMetaFileBits(handle, static_cast<UINT>(bytes.size()), bytes.data());
    ::DeleteEnhMetaFile(handle);
    return bytes;
}

Bytes MetafilePicture()
{
    HDC dc = ::CreateMetaFileW(nullptr);
    Draw(dc);
    HMETAFILE handle = ::CloseMetaFile(dc);
    // Room for three 4-byte values is kept in front: the mapping mode and the two extents, copied
    // in once the bits are there.
    Bytes bytes(12 + ::GetMetaFileBitsEx(handle, 0, nullptr));
    ::GetMetaFileBitsEx(handle, static_cast<UINT>(bytes.size() - 12), bytes.data() + 12);
    ::DeleteMetaFile(handle);
    const LONG head[] = { MM_ANISOTROPIC, 2540, 1270 };
    std::memcpy(bytes.data(), head, sizeof head);
    return bytes;
}

Bytes FileList()
{
    const std::wstring names[] = { L"/tmp/one.png", L"/tmp/two.emf" };
    Bytes bytes(sizeof(DROPFILES), 0);
    DROPFILES drop {};
    // The names start right after the header, and this offset is how a reader finds them.
    drop.pFiles = sizeof drop;
    drop.fWide = TRUE;
    std::memcpy(bytes.data(), &drop, sizeof drop);
    for (const std::wstring& name : names) {
        const auto* p = reinterpret_cast<const BYTE*>(name.c_str());
        // The added one copies each name's terminator, so the 12 characters of the first name take
        // 13 wide characters.
        bytes.insert(bytes.end(), p, p + (name.size() + 1) * sizeof(wchar_t));
    }
    // One more empty wide character ends the list after the last name's own terminator.
    bytes.insert(bytes.end(), sizeof(wchar_t), 0);
    return bytes;
}

bool Write(const std::string& folder, const char* name, const Bytes& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so the file is closed even after a short write, and a failed
    // final flush counts as an error.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = Write(folder, "drop-dib-24", PackedDib(24)) && Write(folder, "drop-dib-32", PackedDib(32)) &&
                    Write(folder, "drop-enhanced-metafile", EnhMetafile()) &&
                    Write(folder, "drop-metafile-picture", MetafilePicture()) && Write(folder, "drop-file-list", FileList());
    return ok ? 0 : 1;
}
