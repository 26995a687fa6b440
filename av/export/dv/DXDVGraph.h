// The filter graphs a DV archive runs: a file played out to the DV device
// (CDXFileToDVGraph), and the device's own picture previewed
// (CDXDVPreviewGraph). Their events reach the archive through its
// notification window.
#pragma once

#include "export/graph/DXFilterGraph.h"
#include "export/graph/DXPreviewBuilders.h"

namespace QuarnAV {
class CDVArchive;
}

namespace QuarnAV::DX {

class CDXDVGraph : public CDXFilterGraph
{
public:
    explicit CDXDVGraph(CDVArchive* archive);
    CNotifyWnd* GetNotifyWnd() override;

protected:
    // GO_PreviewVideo and GO_PreviewAudio, both off.
    HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) override;
    template <class Builder> HRESULT MakeBuilder(CDXGraphBuilder** builder);

    CDVArchive* m_archive;
};

class CDXFileToDVGraph : public CDXDVGraph
{
public:
    using CDXDVGraph::CDXDVGraph;

protected:
    // Adds GO_SourceFileName, empty.
    HRESULT CreateGraphOptions(Kernel::CPtr<CGraphOptions>& options) override;
    HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) override;
};

class CDXDVPreviewGraph : public CDXDVGraph
{
public:
    using CDXDVGraph::CDXDVGraph;

protected:
    HRESULT CreateGraphBuilder(CDXGraphBuilder** builder) override;
};

class CDXDVGraphBuilder : public CDXStandardGraphBuilder
{
public:
    CDXDVGraphBuilder(CDXFilterGraph* graph, CDVArchive* archive)
        : CDXStandardGraphBuilder(graph), m_archive(archive), m_helper(graph)
    {
    }
    HRESULT RenderOutputPins() override { return S_OK; }
    HRESULT EnableGraphSeek() override { return S_OK; }
    HRESULT DisableGraphSeek() override { return S_OK; }
    HRESULT DestroyGraph() override;
    // The source of the file GO_SourceFileName names.
    virtual HRESULT CreateFileSource(CDXCreateFilter** creator);
    // The system's first DV device, its transport followed by the archive;
    // 0x80070490 when there is none.
    virtual HRESULT CreateDVFilter(CDXCreateFilter** creator);

protected:
    bool Flag(const GUID& id) const;

    CDVArchive* m_archive;
    CDXPreviewGraphHelper m_helper;
};

class CDXFileToDVGraphBuilder : public CDXDVGraphBuilder
{
public:
    using CDXDVGraphBuilder::CDXDVGraphBuilder;
    // Source file to the DV device; with a preview wanted, through a Smart
    // Tee whose other output is previewed.
    HRESULT BuildGraph() override;
    virtual HRESULT CreateSmartTee(CDXCreateFilter** creator);
};

class CDXDVPreviewGraphBuilder : public CDXDVGraphBuilder
{
public:
    using CDXDVGraphBuilder::CDXDVGraphBuilder;
    // The device's capture output into a Smart Tee, previewed from there;
    // E_FAIL when neither preview is wanted.
    HRESULT BuildGraph() override;
};

} // namespace QuarnAV::DX
