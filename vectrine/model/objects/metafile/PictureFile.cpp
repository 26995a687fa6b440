#include "model/objects/metafile/PictureFile.h"

#include <vnimaging.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// The bytes of a regular file under the size bound; a folder, a device, a
// pipe or anything else that is not a plain file is never opened.
bool ReadRegularFile(LPCTSTR path, std::vector<BYTE>& bytes)
{
    if (path == nullptr || *path == 0)
        return false;
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_SYSTEM)) != 0)
        return false;
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size == 0 || size > MaxPictureFileBytes)
        return false;
    // The bytes are read once and decoded from memory, so the file cannot
    // change between the checks and the decoding.
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes.assign(static_cast<size_t>(size), 0);
    DWORD read = 0;
    const BOOL ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    return ok && read == bytes.size();
}

} // namespace

bool ReadPictureFileBytes(LPCTSTR path, std::vector<BYTE>& bytes, bool& alpha)
{
    std::vector<BYTE> read;
    if (!ReadRegularFile(path, read))
        return false;
    IMGFILEINFO info {};
    info.uStructSize = sizeof(info);
    if (ImgFileInfoMemory(read.data(), read.size(), &info, nullptr) != IMG_SUCCESS)
        return false;
    alpha = info.BitsPerPixel > 31 || (info.Flags & IMG_INFO_ALPHA) != 0;
    bytes = std::move(read);
    return true;
}

Kernel::CPtr<QuarnGDI::CLtBitmap> LoadPictureFile(LPCTSTR path)
{
    std::vector<BYTE> bytes;
    if (!ReadRegularFile(path, bytes))
        return nullptr;

    IMGBITMAPHANDLE loaded;
    ImgInitBitmapHandle(&loaded);
    if (ImgLoadMemory(bytes.data(), bytes.size(), &loaded, 32, IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
        return nullptr;
    ImgChangeViewPerspective(&loaded, IMG_TOP_LEFT);
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
    if (bitmap->Create(loaded.Width, loaded.Height, 32)) {
        for (LONG y = 0; y < loaded.Height; ++y)
            std::memcpy(bitmap->GetBits(CPoint(0, y)), ImgGetRow(&loaded, y), static_cast<size_t>(loaded.Width) * 4);
    } else {
        bitmap = nullptr;
    }
    ImgFreeBitmap(&loaded);
    return bitmap;
}
