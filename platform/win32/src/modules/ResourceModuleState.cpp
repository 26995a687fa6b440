// The process's resource handle and the look-up that falls back from the
// localised resource library to the executable's own resources.
#include "ModuleInternal.h"

#include <libloaderapi.h>
#include <vnresmodule.h>

#include <atomic>

namespace VnResModuleState {
namespace {

// Null until AfxSetResourceHandle stores a module; until then readers get the executable, and
// storing null again brings that default back.
std::atomic<HINSTANCE> g_resourceHandle { nullptr };

bool HasString(HINSTANCE module, UINT id)
{
    // Given a size of 0, LoadStringW stores the address of the string itself in text and returns
    // its length, so nothing is copied. An empty string has length 0 and counts as missing.
    const wchar_t *text = nullptr;
    return LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0) > 0;
}

} // namespace
} // namespace VnResModuleState

HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE h = VnResModuleState::g_resourceHandle.load();
    return h ? h : VnModules::ExecutableModule();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    VnResModuleState::g_resourceHandle.store(hInstResource);
}

HINSTANCE AfxGetInstanceHandle()
{
    return VnModules::ExecutableModule();
}

HINSTANCE AfxFindResourceHandle(LPCWSTR lpszName, LPCWSTR lpszType)
{
    HINSTANCE resources = AfxGetResourceHandle();
    if (FindResourceW(resources, lpszName, lpszType)) return resources;
    HINSTANCE own = AfxGetInstanceHandle();
    // On a double miss the resource handle comes back, not null, so the caller's own load is what
    // reports the failure.
    if (own != resources && FindResourceW(own, lpszName, lpszType)) return own;
    return resources;
}

HINSTANCE AfxFindStringResourceHandle(UINT nID)
{
    HINSTANCE resources = AfxGetResourceHandle();
    if (VnResModuleState::HasString(resources, nID)) return resources;
    HINSTANCE own = AfxGetInstanceHandle();
    if (own != resources && VnResModuleState::HasString(own, nID)) return own;
    return resources;
}

int AfxLoadString(UINT nID, LPWSTR lpszBuf, UINT nMaxBuf)
{
    // A count of 0 must not reach LoadStringW, which would write a pointer into the caller's
    // buffer instead of text.
    if (!lpszBuf || nMaxBuf == 0) return 0;
    return LoadStringW(AfxFindStringResourceHandle(nID), nID, lpszBuf, static_cast<int>(nMaxBuf));
}
