// Menus, accelerator tables and cursors from a module's resources. The
// readers take the resource's bytes; finding them needs the resource layer's
// FindResource, which defines the RT_ types. Until it is linked in, these
// answer as Windows does for a module without such a resource.
#include "Window.h"
#include "MenuTemplate.h"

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
#else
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
