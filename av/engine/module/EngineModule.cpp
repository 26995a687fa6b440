#include "engine/module/EngineModule.h"

#include <mutex>

namespace QuarnAV {

namespace {

// The engine's load-time work: the operating-system test. Nothing here waits or
// loads another library; the resource library comes on first use.
struct CEngineModule
{
    CEngineModule()
    {
        OSVERSIONINFOW version {};
        version.dwOSVersionInfoSize = sizeof(version);
        if (::GetVersionExW(&version))
            tryLock = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 4;
    }

    bool tryLock { false };
};

const CEngineModule g_module;

void AnchorOfThisModule() {}

} // namespace

HINSTANCE GetEngineModule()
{
    static const HINSTANCE self = [] {
        HMODULE module = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(&AnchorOfThisModule), &module);
        return module;
    }();
    return self;
}

HINSTANCE GetResourceHandle()
{
    // LoadLibrary looks beside the program and in the installation's library
    // folder only, never in the working folder. The library is kept to the end.
    static const HINSTANCE resources = ::LoadLibraryW(ResourceLibraryName);
    return resources ? resources : GetEngineModule();
}

CString LoadEngineString(UINT id)
{
    CString text;
    if (!text.LoadString(GetResourceHandle(), id) && GetResourceHandle() != GetEngineModule())
        text.LoadString(GetEngineModule(), id);
    return text;
}

bool HasTryLock()
{
    return g_module.tryLock;
}

} // namespace QuarnAV
