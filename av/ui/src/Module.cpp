#include "AVUI/Module.h"

#include <afxwin.h>

namespace QuarnAV::UI {

namespace {

void AnchorOfThisModule() {}

HINSTANCE OwnModule()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&AnchorOfThisModule), &module);
    return module;
}

// The localised library by its full path beside this library, else by name
// from the installation (which never searches the working folder).
HINSTANCE LoadLocalisedLibrary(HINSTANCE self)
{
    wchar_t path[1024] = {};
    const DWORD length = ::GetModuleFileNameW(self, path, static_cast<DWORD>(std::size(path)));
    if (length > 0 && length < std::size(path)) {
        CString folder(path);
        const int slash = std::max(folder.ReverseFind(L'\\'), folder.ReverseFind(L'/'));
        if (slash >= 0) {
            const CString beside = folder.Left(slash + 1) + L"libQuarnAVUILoc.so";
            if (::GetFileAttributesW(beside) != INVALID_FILE_ATTRIBUTES)
                if (HINSTANCE loaded = ::LoadLibraryW(beside))
                    return loaded;
        }
    }
    return ::LoadLibraryW(L"QuarnAVUILoc.dll");
}

// The library's start and end: the localised resources are taken when the
// library loads and given back when it goes.
struct CModule
{
    CModule() : self(OwnModule()), localised(LoadLocalisedLibrary(self)) {}
    ~CModule()
    {
        if (localised)
            ::FreeLibrary(localised);
    }
    HINSTANCE self;
    HINSTANCE localised;
};

CModule& Module()
{
    static CModule module;
    return module;
}

// Loads the localised library when this library loads.
const bool g_started = (Module(), true);

} // namespace

HINSTANCE GetModuleInstance()
{
    return Module().self;
}

HINSTANCE GetResourceInstance()
{
    return Module().localised ? Module().localised : Module().self;
}

bool LoadResourceString(CString& text, UINT id)
{
    CString loaded;
    if (!loaded.LoadString(GetResourceInstance(), id))
        return false;
    text = loaded;
    return true;
}

CString ResourceString(UINT id)
{
    CString text;
    LoadResourceString(text, id);
    return text;
}

CResourceScope::CResourceScope() : m_saved(AfxGetResourceHandle())
{
    AfxSetResourceHandle(GetResourceInstance());
}

CResourceScope::~CResourceScope()
{
    AfxSetResourceHandle(m_saved);
}

} // namespace QuarnAV::UI
