// The plug-in's start-up, run when the library is loaded (by the program at
// the first export, or with a program that links it): its resource
// module is the localised library when that can be loaded, else the plug-in
// itself. The localised library stays loaded as long as the process runs.
#include <QuarnHPGL/HPGLModule.h>

#include <Common/ResString.h>

#include <libloaderapi.h>

namespace QuarnHPGL {

namespace {

HINSTANCE OwnModule()
{
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

struct CModuleStartup {
    CModuleStartup()
    {
        own = OwnModule();
        resources = LoadResourceModule(own, L"QuarnHPGLImportExportLoc.dll");
    }
    HINSTANCE own { nullptr };
    HINSTANCE resources { nullptr };
};

const CModuleStartup& Startup()
{
    static const CModuleStartup startup;
    return startup;
}

// Runs when the library loads.
[[maybe_unused]] const CModuleStartup& g_startup = Startup();

} // namespace

HINSTANCE LoadResourceModule(HINSTANCE own, LPCWSTR localisedName)
{
    HINSTANCE localised = ::LoadLibraryW(localisedName);
    return localised != nullptr ? localised : own;
}

HINSTANCE GetResourceModule()
{
    return Startup().resources;
}

HINSTANCE GetPluginModule()
{
    return Startup().own;
}

CString LoadHPGLString(UINT id)
{
    return QCLoadString(GetResourceModule(), id);
}

} // namespace QuarnHPGL
