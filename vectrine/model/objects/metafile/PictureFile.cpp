#include "model/objects/metafile/PictureFile.h"

#include <vnimaging.h>
#include <windows.h>

#include <cstring>
#include <vector>

Kernel::CPtr<QuarnGDI::CLtBitmap> LoadPictureFile(LPCTSTR path)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return nullptr;
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size == 0 || size > MaxPictureFileBytes)
        return nullptr;
    // The bytes are read once and decoded from memory, so the file cannot
    // change between the checks and the decoding.
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    DWORD read = 0;
    const BOOL ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    if (!ok || read != bytes.size())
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
