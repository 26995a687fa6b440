// The video compressor's settings page: its quality, in the media layer's
// quality dialog (the window-side library shows it; without that library, or
// with nobody to answer, the page counts as cancelled). A confirmed change is
// applied to the compressor through its output's quality interface.
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include "dshow/filters/Encoders.h"

#include <vnquicktimedialogs.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vn::dshow {
namespace {

// The dialog's scale: 0 to 1023, as the image codecs count quality.
constexpr double kDialogScale = 1023.0;

// Holds one counted reference to the compressor's quality interface from one SetObjects call to
// the next. Activate runs the dialog and stores its answer in m_quality; the compressor itself is
// not touched until Apply, so a cancelled dialog leaves it as it was.
class CompressorPage : public CUnknown, public IPropertyPage {
public:
    CompressorPage(LPUNKNOWN owner, HRESULT *phr) : CUnknown(L"Compressor settings page", owner, phr) {}
    // The empty call gives back the interface reference held in m_compression.
    ~CompressorPage() override { SetObjects(0, nullptr); }
    DECLARE_IUNKNOWN

    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_IPropertyPage) return GetInterface(static_cast<IPropertyPage *>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite *) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG cObjects, IUnknown **ppUnk) override
    {
        // The old reference goes first, so repeated calls leak nothing, and a call that fails
        // further down leaves the page without a compressor instead of tied to the former one.
        if (m_compression) m_compression->Release();
        m_compression = nullptr;
        m_name.clear();
        m_dirty = false;
        if (!cObjects) return S_OK;
        if (!ppUnk || !ppUnk[0]) return E_POINTER;
        IBaseFilter *filter = nullptr;
        if (FAILED(ppUnk[0]->QueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&filter)))) return E_NOINTERFACE;
        FILTER_INFO info {};
        if (SUCCEEDED(filter->QueryFilterInfo(&info))) {
            // QueryFilterInfo returns the graph with a reference added, which must be given back
            // though the name alone is wanted.
            if (info.pGraph) info.pGraph->Release();
            // The dialog takes a narrow string, so a character from 0x80 up becomes a question
            // mark.
            for (const WCHAR *c = info.achName; *c; ++c) m_name += char(*c < 0x80 ? *c : '?');
        }
        IEnumPins *pins = nullptr;
        if (SUCCEEDED(filter->EnumPins(&pins))) {
            IPin *pin = nullptr;
            // The null test ends the walk at the first output pin that has the interface; going on
            // could overwrite a held reference.
            while (!m_compression && pins->Next(1, &pin, nullptr) == S_OK) {
                PIN_DIRECTION direction = PINDIR_INPUT;
                if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT)
                    pin->QueryInterface(IID_IAMVideoCompression, reinterpret_cast<void **>(&m_compression));
                pin->Release();
            }
            pins->Release();
        }
        filter->Release();
        return m_compression ? S_OK : E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE Activate(HWND, LPCRECT, BOOL) override
    {
        if (!m_compression) return E_UNEXPECTED;
        double quality = 0.75;
        m_compression->get_Quality(&quality);
        // Whole steps of the dialog's scale: 0.75 gives 767.25, rounded to 767.
        UInt32 value = UInt32(std::lround(std::clamp(quality, 0.0, 1.0) * kDialogScale));
        using Dialog = decltype(&VnQuickTimeQualityDialog);
        // Being static, the load is tried once per process; if it fails, later activations see the
        // same null module and skip the dialog.
        static HMODULE module = LoadLibraryW(L"platform_media_video.dll");
        auto run = module ? reinterpret_cast<Dialog>(GetProcAddress(module, "VnQuickTimeQualityDialog")) : nullptr;
        if (run && run(&value, m_name.c_str())) {
            // The way back is not exact: a confirmed 767 becomes about 0.7498, not 0.75.
            m_quality = std::clamp(value / kDialogScale, 0.0, 1.0);
            m_dirty = true;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Deactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO *pPageInfo) override
    {
        if (!pPageInfo) return E_POINTER;
        *pPageInfo = PROPPAGEINFO {};
        pPageInfo->cb = sizeof(PROPPAGEINFO);
        static const wchar_t title[] = L"Settings";
        // The caller frees the title with CoTaskMemFree, so it must come from the COM task
        // allocator. The size counts the terminating zero.
        pPageInfo->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof title));
        if (!pPageInfo->pszTitle) return E_OUTOFMEMORY;
        std::copy(std::begin(title), std::end(title), pPageInfo->pszTitle);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Show(UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Move(LPCRECT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsPageDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Apply() override
    {
        if (!m_dirty) return S_OK;
        if (!m_compression) return E_UNEXPECTED;
        const HRESULT hr = m_compression->put_Quality(m_quality);
        // After a failure the page stays dirty, so the same value can be applied again.
        if (SUCCEEDED(hr)) m_dirty = false;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG *) override { return S_FALSE; }

private:
    IAMVideoCompression *m_compression { nullptr };
    std::string m_name;
    double m_quality { 0.75 };
    bool m_dirty { false };
};

ClassRegistration g_pageClass(CLSID_VnCompressorSettingsPage, &CreateUnknown<CompressorPage>);

} // namespace
} // namespace vn::dshow
