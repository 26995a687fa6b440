// Menus, accelerator tables and cursors from a module's resources. The
// readers take the resource's bytes; finding them needs the resource layer's
// FindResource, which defines the RT_ types; cursors and icons are read
// from their bytes by Cursor.cpp. Until it is linked in, these
// answer as Windows does for a module without such a resource.
#include <user/Window.h>
#include <user/MenuTemplate.h>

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

HCURSOR vn::user::LoadResourceCursor(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    const BYTE *group;
    size_t groupSize;
    if (!ResourceBytes(hInstance, lpCursorName, RT_GROUP_CURSOR, group, groupSize) || groupSize < 6 + 14
        || 6 + static_cast<size_t>(group[4] | group[5] << 8) * 14 > groupSize)
        return nullptr;
    const int id = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group), FALSE, 0, 0, LR_DEFAULTCOLOR);
    const BYTE *data;
    size_t size;
    if (!id || !ResourceBytes(hInstance, MAKEINTRESOURCEW(id), RT_CURSOR, data, size))
        return nullptr;
    return CreateIconFromResourceEx(const_cast<PBYTE>(data), static_cast<DWORD>(size), FALSE, 0x00030000, 0, 0,
                                    LR_DEFAULTCOLOR);
}
#else
HCURSOR vn::user::LoadResourceCursor(HINSTANCE, LPCWSTR)
{
    SetLastError(1813); // ERROR_RESOURCE_TYPE_NOT_FOUND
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
