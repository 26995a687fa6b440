/*
 * Sets up two DirectShow graphs: one plays a file out to the DV device, the other previews what
 * the device sends. Each graph makes its option set and a builder that knows both the graph and
 * the archive. BuildGraph then obtains filter creators and connects them through the graph, with
 * Adopt or a local holder keeping each creator so that an early return drops it. The preview
 * options are read while building, so a later change does not touch connections already made.
 */
#include "export/dv/DXDVGraph.h"

#include "export/dv/DVArchive.h"
#include "export/dx/DXFindDVDevice.h"
#include "export/options/GraphOption.h"
#include "export/options/GraphOptionIds.h"

#include <new>

namespace QuarnAV::DX {

namespace {

// A new creator handed out with a reference for the caller.
template <class Creator, class... Args> HRESULT Make(CDXCreateFilter** out, Args&&... args)
{
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow) Creator(std::forward<Args>(args)...);
    if (!*out)
        return E_OUTOFMEMORY;
    (*out)->AddRef();
    return S_OK;
}

// Takes over the reference a creator was handed out with.
Kernel::CPtr<CDXCreateFilter> Adopt(CDXCreateFilter* creator)
{
    // The holder takes its own reference before the caller's is released, so the count cannot
    // reach zero in between.
    Kernel::CPtr<CDXCreateFilter> held(creator);
    if (creator)
        creator->Release();
    return held;
}

HRESULT AddOption(CGraphOptions* options, const GUID& id, CGraphOption* option)
{
    if (!option)
        return E_OUTOFMEMORY;
    return options->RegisterOption(id, false, &option);
}

// Both previews start off. A preview graph left at these defaults fails to build with E_FAIL,
// while a file graph leaves out the tee and connects its source straight to the device.
HRESULT MakeOptions(Kernel::CPtr<CGraphOptions>& options, bool withSource)
{
    try {
        Kernel::CPtr<CGraphOptions> made(new CGraphOptions);
        HRESULT hr = AddOption(made, GO_PreviewVideo, new (std::nothrow) CGraphOptionBool(false, true));
        if (SUCCEEDED(hr))
            hr = AddOption(made, GO_PreviewAudio, new (std::nothrow) CGraphOptionBool(false, true));
        if (SUCCEEDED(hr) && withSource)
            hr = AddOption(made, GO_SourceFileName, new (std::nothrow) CGraphOptionString(false, true));
        if (FAILED(hr))
            return hr;
        // Assigned after the registrations have succeeded, so a failure leaves the caller's
        // pointer as it was.
        options = made;
        return S_OK;
    } catch (CMemoryException* e) {
        // MFC's operator new throws CMemoryException by pointer, which its Delete must free;
        // std::bad_alloc needs the separate handler below.
        e->Delete();
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace

// The archive is kept as a plain pointer with no reference added here, so it must outlive the
// graph.
CDXDVGraph::CDXDVGraph(CDVArchive* archive) : CDXFilterGraph(archive), m_archive(archive)
{
    m_passOptions = true;
}

CNotifyWnd* CDXDVGraph::GetNotifyWnd()
{
    return m_archive->GetNotifyWnd();
}

HRESULT CDXDVGraph::CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options)
{
    return MakeOptions(options, false);
}

HRESULT CDXFileToDVGraph::CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options)
{
    return MakeOptions(options, true);
}

// The body can stay in this source file because its instantiations are just below; a use from
// another file would need it in the header. No reference is added to the builder, unlike the
// creators from Make.
template <class Builder> HRESULT CDXDVGraph::MakeBuilder(CDXGraphBuilder** builder)
{
    if (!builder)
        return E_INVALIDARG;
    *builder = new (std::nothrow) Builder(this, m_archive);
    return *builder ? S_OK : E_OUTOFMEMORY;
}

HRESULT CDXFileToDVGraph::CreateGraphBuilder(CDXGraphBuilder** builder)
{
    return MakeBuilder<CDXFileToDVGraphBuilder>(builder);
}

HRESULT CDXDVPreviewGraph::CreateGraphBuilder(CDXGraphBuilder** builder)
{
    return MakeBuilder<CDXDVPreviewGraphBuilder>(builder);
}

// --- builders -----------------------------------------------------------------------

bool CDXDVGraphBuilder::Flag(const GUID& id) const
{
    bool value = false;
    return m_options && SUCCEEDED(m_options->Get(id, value)) && value;
}

HRESULT CDXDVGraphBuilder::DestroyGraph()
{
    const HRESULT hr = m_graph->RemoveAllFilters();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CDXDVGraphBuilder::CreateDVFilter(CDXCreateFilter** creator)
{
    if (!creator)
        return E_INVALIDARG;
    *creator = nullptr;
    CDXFilter device;
    const HRESULT hr = CDXFindDVDevice::StaticFind(device);
    if (FAILED(hr))
        return hr;
    const HRESULT made =
        Make<CDXCreateVideoCaptureFilter>(creator, device, static_cast<CExtDeviceObserver*>(m_archive));
    // On success the finder's own success code is passed on, not the S_OK from Make.
    return FAILED(made) ? made : hr;
}

HRESULT CDXDVGraphBuilder::CreateFileSource(CDXCreateFilter** creator)
{
    if (!creator)
        return E_INVALIDARG;
    *creator = nullptr;
    auto* source = new (std::nothrow) CDXCreateFileSourceFilter;
    if (!source)
        return E_OUTOFMEMORY;
    // Frees the source when the path cannot be read or configured. On success the AddRef below
    // gives the caller a reference that outlasts this holder.
    Kernel::CPtr<CDXCreateFileSourceFilter> held(source);
    CString path;
    HRESULT hr = m_options ? m_options->Get(GO_SourceFileName, path) : E_UNEXPECTED;
    if (SUCCEEDED(hr))
        hr = source->Configure(path);
    if (FAILED(hr))
        return hr;
    source->AddRef();
    *creator = source;
    return S_OK;
}

HRESULT CDXFileToDVGraphBuilder::CreateSmartTee(CDXCreateFilter** creator)
{
    return Make<CDXCreateSmartTeeFilter>(creator);
}

HRESULT CDXFileToDVGraphBuilder::BuildGraph()
{
    CDXCreateFilter* made = nullptr;
    HRESULT hr = CreateFileSource(&made);
    if (FAILED(hr))
        return hr;
    const Kernel::CPtr<CDXCreateFilter> source = Adopt(made);
    made = nullptr;
    if (FAILED(hr = CreateDVFilter(&made)))
        return hr;
    const Kernel::CPtr<CDXCreateFilter> device = Adopt(made);
    const bool video = Flag(GO_PreviewVideo), audio = Flag(GO_PreviewAudio);
    if (!video && !audio)
        return m_graph->Connect(source.Get(), device.Get());
    made = nullptr;
    if (FAILED(hr = CreateSmartTee(&made)))
        return hr;
    const Kernel::CPtr<CDXCreateFilter> tee = Adopt(made);
    // The tee's input is connected first because its outputs offer the media type that input was
    // given. Its capture output feeds the device before a preview is added.
    if (FAILED(hr = m_graph->Connect(source.Get(), tee.Get())) ||
        FAILED(hr = m_graph->Connect(tee.Get(), device.Get(), &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Interleaved)))
        return hr;
    if (video && FAILED(hr = m_helper.RenderVideoPreview(tee)))
        return hr;
    // The audio step has no say in the result: the build returns S_OK even if no sound can be
    // previewed, whereas a video preview that fails ends it.
    if (audio)
        m_helper.RenderAudioPreview(tee);
    return S_OK;
}

HRESULT CDXDVPreviewGraphBuilder::BuildGraph()
{
    CDXCreateFilter* made = nullptr;
    HRESULT hr = CreateDVFilter(&made);
    if (FAILED(hr))
        return hr;
    const Kernel::CPtr<CDXCreateFilter> device = Adopt(made);
    const bool video = Flag(GO_PreviewVideo), audio = Flag(GO_PreviewAudio);
    const Kernel::CPtr<CDXCreateFilter> tee(new (std::nothrow) CDXCreateSmartTeeFilter);
    if (!tee)
        return E_OUTOFMEMORY;
    // A tee with neither output previewed would leave nothing to show, so this stops before
    // connecting.
    if (!video && !audio)
        return E_FAIL;
    hr = m_graph->Connect(device.Get(), tee.Get(), &PIN_CATEGORY_CAPTURE, &MEDIATYPE_Interleaved);
    if (FAILED(hr))
        return hr;
    if (video && FAILED(hr = CDXVideoPreviewBuilder(m_graph).BuildStream(tee)))
        return hr;
    if (audio)
        CDXAudioPreviewBuilder(m_graph).BuildStream(tee);
    return S_OK;
}

} // namespace QuarnAV::DX
