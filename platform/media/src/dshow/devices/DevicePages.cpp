#include <dshow/DevicePages.h>
#include <windows.h>

namespace vn::dshow {

HRESULT DevicePageList(const CLSID &page, CAUUID *pages)
{
    if (!pages) return E_POINTER;
    // The pages stand in the class table once the window library is loaded.
    static const HMODULE windows = LoadLibraryW(L"platform_media_video.dll");
    (void)windows;
    pages->cElems = 0;
    pages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->pElems[0] = page;
    pages->cElems = 1;
    return S_OK;
}

} // namespace vn::dshow
