// The engine's level meter in a built graph, read in decibels; and the walk
// over a graph's filters and pins that puts a meter in front of the first
// sound renderer.
#pragma once

#include "export/capture/LevelsSampler.h"
#include "export/graph/LevelMeterFilter.h"
#include "export/VisitResult.h"

#include <atlbase.h>
#include <strmif.h>

namespace QuarnAV::DX {

class CDXFilterGraph;

class CDXLevelsSampler : public CLevelsSampler
{
public:
    CDXLevelsSampler() = default;
    virtual ~CDXLevelsSampler() = default;
    CDXLevelsSampler(const CDXLevelsSampler&) = delete;
    CDXLevelsSampler& operator=(const CDXLevelsSampler&) = delete;

    // A meter of our own, named "Level meter".
    bool CreateMeterFilter();
    // A new filter starts disabled (bypassed).
    void SetFilter(IBaseFilter* filter);
    IBaseFilter* GetFilter() const { return m_filter; }
    // Not referenced: the filter keeps them.
    IPin* GetInputPin() const;
    IPin* GetOutputPin() const;
    void Release();

    unsigned short GetChannelCount(unsigned long stream) const override;
    double GetLevel(unsigned long stream, unsigned short channel, CTPos* time) const override;
    void Enable(bool on) override;
    bool IsEnabled() const override;

private:
    bool InGraph() const;

    CComPtr<IBaseFilter> m_filter;
    CComPtr<ILevelMeter> m_meter;
};

class CDXGraphVisitor
{
public:
    virtual ~CDXGraphVisitor() = default;
    virtual Visit_Result Traverse(IGraphBuilder* graph);
    virtual Visit_Result TraverseFilter(IBaseFilter* filter);
    virtual Visit_Result TraversePin(IPin* pin);

protected:
    virtual Visit_Result VisitGraph(IGraphBuilder*) { return Visit_Result(0); }
    virtual Visit_Result VisitFilter(IBaseFilter*) { return Visit_Result(0); }
    virtual Visit_Result VisitPin(IPin*) { return Visit_Result(0); }

    IGraphBuilder* m_graph { nullptr };
    IBaseFilter* m_filter { nullptr };
    IPin* m_pin { nullptr };
};

// Puts a meter in front of the first sound renderer found.
class CDXAddLevelsMeterBeforeAudioRenderer : public CDXGraphVisitor
{
public:
    explicit CDXAddLevelsMeterBeforeAudioRenderer(CDXFilterGraph* graph);

protected:
    Visit_Result VisitFilter(IBaseFilter* filter) override;

private:
    CDXFilterGraph* m_target;
};

} // namespace QuarnAV::DX
