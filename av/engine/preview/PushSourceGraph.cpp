/*
 * Builds the head of a preview graph step by step, each step running only while the ones before it
 * succeeded, so the out-pointers fill in the order graph, source, push.
 */
#include "engine/preview/PushSourceGraph.h"

#include "export/push/AVPushSource.h"

#include <dshow.h>

namespace QuarnAV::DShow {

HRESULT MakePushSourceGraph(IFilterGraph2** graph, IBaseFilter** source, IAVPushSource** push)
{
    HRESULT hr =
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2, reinterpret_cast<void**>(graph));
    if (FAILED(hr))
        return hr;
    hr = S_OK;
    auto* filter = new CAVPushSource(nullptr, &hr);
    // This temporary reference keeps the new filter alive until source holds its own.
    filter->NonDelegatingAddRef();
    if (SUCCEEDED(hr))
        hr = filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(source));
    filter->NonDelegatingRelease();
    if (SUCCEEDED(hr))
        hr = (*source)->QueryInterface(IID_IAVPushSource, reinterpret_cast<void**>(push));
    if (SUCCEEDED(hr))
        hr = (*graph)->AddFilter(*source, L"Source");
    return hr;
}

} // namespace QuarnAV::DShow
