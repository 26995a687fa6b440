// Filter graphs for the capture tests: a builder that builds nothing (each
// test adds and connects its own filters) and a graph with a notification
// window of its own and capture options of the kind the test records.
#pragma once

#include "export/graph/DXFilterGraph.h"
#include "export/options/ExportOptions.h"

namespace CaptureTest {

class EmptyGraphBuilder : public QuarnAV::DX::CDXStandardGraphBuilder
{
public:
    using QuarnAV::DX::CDXStandardGraphBuilder::CDXStandardGraphBuilder;
    HRESULT BuildGraph() override { return S_OK; }
    HRESULT RenderOutputPins() override { return S_OK; }
    HRESULT EnableGraphSeek() override { return S_OK; }
    HRESULT DisableGraphSeek() override { return S_OK; }
    HRESULT DestroyGraph() override { return m_graph->RemoveAllFilters(); }
};

// passOptions: whether devices made in the graph get the graph's options.
template <class Options>
class TestCaptureGraph : public QuarnAV::DX::CDXFilterGraph
{
public:
    explicit TestCaptureGraph(QuarnAV::DX::CDXFilterGraphNotifyHandler* handler, bool passOptions = true)
        : CDXFilterGraph(handler)
    {
        m_passOptions = passOptions;
        m_window.Create();
    }
    QuarnAV::CNotifyWnd* GetNotifyWnd() override { return &m_window; }

protected:
    HRESULT CreateGraphBuilder(QuarnAV::DX::CDXGraphBuilder** builder) override
    {
        *builder = new EmptyGraphBuilder(this);
        return S_OK;
    }
    HRESULT CreateGraphOptions(Kernel::CPtr<QuarnAV::CGraphOptions>& options) override
    {
        options = new Options;
        return S_OK;
    }

private:
    QuarnAV::CNotifyWnd m_window;
};

} // namespace CaptureTest
