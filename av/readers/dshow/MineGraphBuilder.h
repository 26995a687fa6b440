// Connects a source filter's outputs to the engine's reader renderer without
// the graph's own intelligent connect: pins are connected directly where
// they can be, else through the filters a fixed rule table names for the
// pin's type (and the media-object decoder for Windows Media audio), each
// tried in turn and taken out again when its chain misses the renderer.
#pragma once

#include <streams.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace QuarnAV {

class CMineGraphBuilder
{
public:
    CMineGraphBuilder();
    CMineGraphBuilder(const CMineGraphBuilder& other);
    CMineGraphBuilder& operator=(const CMineGraphBuilder& other);
    virtual ~CMineGraphBuilder();

    // What an unconnected output should lead to.
    virtual HRESULT BuildUnconnectedOutputPin(IPin* output) = 0;
    // An output whose connection reaches the renderer.
    virtual HRESULT OnReachedRenderer(IPin* output);
    virtual void OnConnectedFilter(IBaseFilter* filter);

    HRESULT BuildFromFilter(IBaseFilter* filter);
    HRESULT ConnectOutputPin(IPin* output, IPin* rendererInput);

    typedef std::vector<std::pair<CLSID, LPCWSTR>> FilterList;
    // The filters the rule table names for a type on an output, in order.
    static void GetPreferredFilters(IPin* output, const AM_MEDIA_TYPE& type, FilterList& filters);
    // (media object, category) pairs to try first.
    static void GetDmoCandidates(const AM_MEDIA_TYPE& type, std::vector<std::pair<CLSID, GUID>>& candidates);

    HRESULT ConnectToFilter(IPin* output, IBaseFilter* filter);
    HRESULT ContinueFromFilter(IBaseFilter* filter);
    HRESULT FollowConnection(IPin* output);
    void NoteInputPin(IPin* input);

    IFilterGraph* GetGraph() const { return m_graph; }
    void SetGraph(IFilterGraph* graph);
    void SetStreamIndex(LONG index) { m_streamIndex = index; }
    bool HasInterleavedDV() const { return m_dvFound; }
    IPin* GetDVInputPin() const { return m_dvInputPin; }
    IIPDVDec* GetDVDecoder() const { return m_dvDecoder; }

protected:
    struct GuidLess {
        bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
    };

    IFilterGraph* m_graph { nullptr };
    LONG m_streamIndex { -1 };
    LONG m_streamCounter { 0 };
    // Filters chained from the source so far: a chain of converters that
    // never reaches the renderer ends at the limit instead of growing.
    int m_chainDepth { 0 };
    static constexpr int kMaxChainDepth = 8;
    IPin* m_dvInputPin { nullptr };
    bool m_dvFound { false };
    IIPDVDec* m_dvDecoder { nullptr };
    std::map<CLSID, IBaseFilter*, GuidLess> m_filterCache;

private:
    void CopyFrom(const CMineGraphBuilder& other);
    void ReleaseAll();
};

} // namespace QuarnAV
