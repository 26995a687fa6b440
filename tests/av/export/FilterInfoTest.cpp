// Filter information holds the graph the filter reports; each copy holds
// its own reference to it.
#include "ExportTestSupport.h"
#include "export/dx/DXFilter.h"
#include <gtest/gtest.h>

using namespace exporttest;
using QuarnAV::DX::CDXFilter;
using QuarnAV::DX::CDXFilterInfo;

namespace {

// Checks that filter information carries the filter's name and graph, and that constructing,
// copying and assigning it each keep one graph reference. The count is read by a paired AddRef and
// Release, since Release returns what is left.
ULONG Count(IUnknown *p)
{
    p->AddRef();
    return p->Release();
}

TEST(FilterInfoTest, InfoNamesTheFilterAndEachCopyHoldsTheGraph)
{
    EnsureCom();
    IFilterGraph *graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph,
                               reinterpret_cast<void **>(&graph)),
              S_OK);
    HRESULT hr = E_FAIL;
    auto *push = new CAVPushSource(nullptr, &hr);
    IBaseFilter *source = nullptr;
    push->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&source));
    ASSERT_EQ(graph->AddFilter(source, L"Video Source"), S_OK);
    CDXFilter filter(source, L"Quarn AV Push Source");
    const ULONG before = Count(graph);
    {
        CDXFilterInfo info;
        ASSERT_EQ(filter.GetInfo(info), S_OK);
        CString name;
        ASSERT_EQ(info.GetName(name), S_OK);
        EXPECT_STREQ(name.GetString(), L"Video Source");
        EXPECT_EQ(info.pGraph, graph);
        CDXFilterInfo copy(info);
        CDXFilterInfo assigned;
        assigned = copy;
        // Three objects now live, info, copy and assigned, each with one reference on top of those
        // counted once the filter had joined the graph.
        EXPECT_EQ(Count(graph), before + 3);
    }
    // Leaving the block must give back all three.
    EXPECT_EQ(Count(graph), before);
    filter.Release();
    source->Release();
    graph->Release();
}

} // namespace
