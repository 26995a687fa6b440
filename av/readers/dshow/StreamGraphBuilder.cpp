/*
 * Leads one stream of a source to a given renderer. BuildGraph resets the state, fetches the
 * renderer's first pin and starts the base walk, whose calls to BuildUnconnectedOutputPin try that
 * pin until m_connected is set. OnConnectedFilter adjusts a DV decoder to the requested frame
 * width.
 */
#include "readers/dshow/StreamGraphBuilder.h"

#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

namespace QuarnAV {

namespace {

// The DV decoder's output size for the width of the frames asked for.
int DVResolutionForWidth(LONG width)
{
    switch (width) {
    case 720:
        return DVRESOLUTION_FULL;
    case 360:
        return DVRESOLUTION_HALF;
    case 180:
        return DVRESOLUTION_QUARTER;
    case 88:
        return DVRESOLUTION_DC;
    default:
        return 0;
    }
}

} // namespace

HRESULT CStreamGraphBuilder::BuildGraph(IFilterGraph* graph, IBaseFilter* source, IBaseFilter* renderer, LONG stream)
{
    if (!graph || !source || !renderer)
        return E_POINTER;
    SetGraph(graph);
    m_renderer = renderer;
    m_connected = false;
    // CComPtr's address operator expects an empty pointer, so a pin from an earlier build must go
    // before Next writes here.
    m_rendererInput.Release();
    CComPtr<IEnumPins> pins;
    if (FAILED(renderer->EnumPins(&pins)) || !pins)
        return E_FAIL;
    if (pins->Next(1, &m_rendererInput, nullptr) != S_OK || !m_rendererInput)
        return E_FAIL;
    SetStreamIndex(stream);
    const HRESULT hr = BuildFromFilter(source);
    if (FAILED(hr))
        return hr;
    // The walk can succeed without any chain having reached the renderer.
    return m_connected ? S_OK : E_FAIL;
}

HRESULT CStreamGraphBuilder::BuildUnconnectedOutputPin(IPin* output)
{
    if (!output)
        return E_POINTER;
    // One stream only: once a chain reaches the renderer, the others stay open.
    if (m_connected)
        return E_FAIL;
    const HRESULT hr = ConnectOutputPin(output, m_rendererInput);
    // Other success codes do not count as a connection.
    if (hr == S_OK)
        m_connected = true;
    return hr;
}

void CStreamGraphBuilder::OnConnectedFilter(IBaseFilter* filter)
{
    // The type check is what makes the static_cast below valid.
    if (!m_request || !filter || m_request->GetTarget().GetType() != MINE_REQUEST_VIDEO)
        return;
    IIPDVDec* decoder = nullptr;
    if (FAILED(filter->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&decoder))) || !decoder)
        return;
    const auto& target = static_cast<const CVideoRequestTarget&>(m_request->GetTarget());
    const int resolution = DVResolutionForWidth(target.GetStreamInfo().GetDIBFormat().GetWidth());
    // 0 stands for a width outside the table; the decoder then keeps its setting.
    if (resolution)
        decoder->put_IPDisplay(resolution);
    decoder->Release();
}

} // namespace QuarnAV
