// Menus, accelerator tables, cursors and icons from a module's resources. The
// readers take the resource's bytes; finding them needs the resource layer's
// FindResource, which defines the RT_ types; cursors and icons are read
// from their bytes by Cursor.cpp. Until it is linked in, these
// answer as Windows does for a module without such a resource.
#include <user/Window.h>
#include <user/Cursor.h>
#include <user/MenuTemplate.h>

#include <vngdi.h>

#include <QImage>

#include <cstring>

#if defined(RT_MENU) && defined(RT_ACCELERATOR)
namespace {

bool ResourceBytes(HINSTANCE hInstance, LPCWSTR name, LPCWSTR type, const BYTE *&data, size_t &size)
{
    HRSRC found = FindResourceW(hInstance, name, type);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(hInstance, found);
    data = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
    size = SizeofResource(hInstance, found);
    return data != nullptr;
}

} // namespace

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName)
{
    const BYTE *data;
    size_t size;
    if (!ResourceBytes(hInstance, lpMenuName, RT_MENU, data, size))
        return nullptr;
    return vn::user::BuildMenuFromTemplate(data, size);
}

HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName)
{
    const BYTE *data;
    size_t size;
    std::vector<ACCEL> entries;
    if (!ResourceBytes(hInstance, lpTableName, RT_ACCELERATOR, data, size)
        || !vn::user::ParseAcceleratorTable(data, size, entries))
        return nullptr;
    return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

namespace {

// The bytes of the image a cursor or icon group names for the standard size.
bool GroupImageBytes(HINSTANCE hInstance, LPCWSTR name, bool icon, const BYTE *&data, size_t &size)
{
    const BYTE *group;
    size_t groupSize;
    if (!ResourceBytes(hInstance, name, icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, group, groupSize)
        || groupSize < 6 + 14 || 6 + static_cast<size_t>(group[4] | group[5] << 8) * 14 > groupSize)
        return false;
    const int id = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group), icon, 0, 0, LR_DEFAULTCOLOR);
    return id && ResourceBytes(hInstance, MAKEINTRESOURCEW(id), icon ? RT_ICON : RT_CURSOR, data, size);
}

} // namespace

HCURSOR vn::user::LoadResourceCursor(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    const BYTE *data;
    size_t size;
    if (!GroupImageBytes(hInstance, lpCursorName, false, data, size))
        return nullptr;
    return CreateIconFromResourceEx(const_cast<PBYTE>(data), static_cast<DWORD>(size), FALSE, 0x00030000, 0, 0,
                                    LR_DEFAULTCOLOR);
}

HICON vn::user::LoadResourceIcon(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    const BYTE *data;
    size_t size;
    QImage image;
    POINT hotSpot;
    if (!GroupImageBytes(hInstance, lpIconName, true, data, size) || !ReadIconImage(data, size, true, image, hotSpot))
        return nullptr;
    // The drawing layer keeps icons as a colour bitmap with alpha and a mask;
    // the alpha says what shows, so the mask stays clear.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HICON result = nullptr;
    if (colour && mask && bits) {
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<BYTE *>(bits) + static_cast<size_t>(y) * width * 4, image.constScanLine(y),
                        static_cast<size_t>(width) * 4);
        ICONINFO icon { TRUE, 0, 0, mask, colour };
        result = CreateIconIndirect(&icon);
    }
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return result;
}
#else
HCURSOR vn::user::LoadResourceCursor(HINSTANCE, LPCWSTR)
{
    SetLastError(1813); // ERROR_RESOURCE_TYPE_NOT_FOUND
    return nullptr;
}

HICON vn::user::LoadResourceIcon(HINSTANCE, LPCWSTR)
{
    SetLastError(1813);
    return nullptr;
}

HMENU LoadMenuW(HINSTANCE, LPCWSTR)
{
    SetLastError(1813); // ERROR_RESOURCE_TYPE_NOT_FOUND
    return nullptr;
}

HACCEL LoadAcceleratorsW(HINSTANCE, LPCWSTR)
{
    SetLastError(1813);
    return nullptr;
}
#endif
