// Connects exactly one audio or video stream of a source filter to the reader
// renderer: the walk of the reading-graph builder, where the first chain that
// reaches the renderer's input takes it and every later one is refused. With a
// request for video, a DV decoder met on the way is set to the resolution of
// the frames asked for.
#pragma once

#include "readers/dshow/MineGraphBuilder.h"
#include "readers/mine/MineForward.h"

#include <atlbase.h>

namespace QuarnAV {

class CStreamGraphBuilder : public CMineGraphBuilder
{
public:
    explicit CStreamGraphBuilder(CMineRequest* request = nullptr) : m_request(request) {}
    CStreamGraphBuilder(const CStreamGraphBuilder& other) = default;
    CStreamGraphBuilder& operator=(const CStreamGraphBuilder& other) = default;
    ~CStreamGraphBuilder() override = default;

    // Both filters are in the graph already. S_OK when the stream (-1: the first
    // audio or video pin met) reaches the renderer; E_FAIL when it does not or the
    // renderer has no pin. The graph keeps what the walk connected.
    HRESULT BuildGraph(IFilterGraph* graph, IBaseFilter* source, IBaseFilter* renderer, LONG stream);

    HRESULT BuildUnconnectedOutputPin(IPin* output) override;
    void OnConnectedFilter(IBaseFilter* filter) override;

    bool IsConnected() const { return m_connected; }

private:
    CComPtr<IBaseFilter> m_renderer;
    CComPtr<IPin> m_rendererInput;
    CMineRequest* m_request { nullptr };
    bool m_connected { false };
};

} // namespace QuarnAV
