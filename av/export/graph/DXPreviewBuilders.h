// Previews of capture sources: a video or audio renderer attached to a
// source through its video-port pin, its preview pin, or a Smart Tee split
// off its capture pin; and a helper that renders a preview from any filter
// with fixed fall-backs of category and type.
#pragma once

#include "export/graph/DXCreateCaptureFilter.h"
#include "export/graph/DXFilterGraph.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::DX {

// A builder of streams in one graph, with the graph's option set.
class CDXStreamBuilder
{
public:
    explicit CDXStreamBuilder(CDXFilterGraph* graph) : m_graph(graph), m_options(graph ? graph->GetOptions() : nullptr)
    {
    }
    virtual ~CDXStreamBuilder() = default;
    CDXStreamBuilder(const CDXStreamBuilder&) = default;
    CDXStreamBuilder& operator=(const CDXStreamBuilder&) = default;

protected:
    bool Flag(const GUID& id) const;

    Kernel::CPtr<CDXFilterGraph> m_graph;
    Kernel::CPtr<CGraphOptions> m_options;
};

class CDXPreviewBuilder : public CDXStreamBuilder
{
public:
    using CDXStreamBuilder::CDXStreamBuilder;
    virtual HRESULT BuildStream(CDXCreateFilter* source) = 0;
    // The major type previewed.
    virtual const GUID& GetType() const = 0;
    // Makes the renderer once.
    virtual HRESULT CreateRenderer() = 0;
    CDXCreateFilter* GetDownstreamFilter() const { return m_renderer; }

    HRESULT ConnectViaPreview(CDXCreateFilter* source);
    HRESULT ConnectViaVideoPort(CDXCreateFilter* source);
    // From the capture pin: directly when it is free, from the Smart Tee it
    // feeds, else through a new Smart Tee put between it and what it fed.
    HRESULT ConnectViaCapture(CDXCreateFilter* source);

protected:
    Kernel::CPtr<CDXCreateFilter> m_renderer;
};

class CDXVideoPreviewBuilder : public CDXPreviewBuilder
{
public:
    using CDXPreviewBuilder::CDXPreviewBuilder;
    // Nothing without GO_PreviewVideo; a video port first, then the preview
    // pin unless GO_PreviewFromCapture, then the capture pin.
    HRESULT BuildStream(CDXCreateFilter* source) override;
    const GUID& GetType() const override { return MEDIATYPE_Video; }
    HRESULT CreateRenderer() override;
    static bool HasVideoPort(CDXCreateFilter* source);
};

class CDXAudioPreviewBuilder : public CDXPreviewBuilder
{
public:
    using CDXPreviewBuilder::CDXPreviewBuilder;
    // Nothing without GO_PreviewAudio; the preview pin unless
    // GO_PreviewFromCapture, then the capture pin.
    HRESULT BuildStream(CDXCreateFilter* source) override;
    const GUID& GetType() const override { return MEDIATYPE_Audio; }
    HRESULT CreateRenderer() override;
};

class CDXPreviewGraphHelper
{
public:
    explicit CDXPreviewGraphHelper(CDXFilterGraph* graph) : m_graph(graph) {}
    virtual ~CDXPreviewGraphHelper() = default;
    // Interleaved from the preview pin, interleaved from any pin, then video
    // likewise; the last attempt's result.
    virtual HRESULT RenderVideoPreview(CDXCreateFilter* source);
    // Sound from the preview pin, then from any pin; S_OK whether or not one
    // connected (only the renderer's failure is returned).
    virtual HRESULT RenderAudioPreview(CDXCreateFilter* source);
    virtual HRESULT CreateVideoRenderer(CDXCreateVideoRendererFilter** renderer);
    virtual HRESULT CreateAudioRenderer(CDXCreateAudioRendererFilter** renderer);

private:
    // A new renderer connected from the source by the first attempt (category,
    // type) that succeeds, the last attempt's result in connected; the
    // failure when there is no renderer to connect.
    template <class Renderer>
    HRESULT RenderPreview(CDXCreateFilter* source, HRESULT (CDXPreviewGraphHelper::*create)(Renderer**),
                          std::initializer_list<std::pair<const GUID*, const GUID*>> attempts, HRESULT& connected);

    CDXFilterGraph* m_graph; // the graph owns the builder that owns this
};

} // namespace QuarnAV::DX
