// The capture graph builder: pins chosen by direction, category and major
// type; interfaces found on a filter, its pins and the filters around it;
// streams rendered from a source through an optional intermediate filter to
// a sink, by the graph's Connect (which may add a colour space converter).
#include "dshow/ClassRegistration.h"
#include "dshow/Filters.h"
#include <streams.h>
#include <dshow.h>
#include <functional>
#include <set>
#include <vector>

namespace vn::dshow {
namespace {

// Returns a reference the caller must release, or null when the object is null or lacks the
// interface.
template <class I> I *Query(IUnknown *object)
{
    I *found = nullptr;
    if (object) object->QueryInterface(__uuidof(I), reinterpret_cast<void **>(&found));
    return found;
}

// Each pin in the list carries a reference, so a caller must end with ReleaseAll. A null filter,
// or one that cannot list its pins, gives an empty list.
std::vector<IPin *> PinsOf(IBaseFilter *filter)
{
    std::vector<IPin *> pins;
    IEnumPins *walk = nullptr;
    if (!filter || FAILED(filter->EnumPins(&walk)) || !walk) return pins;
    IPin *pin = nullptr;
    while (walk->Next(1, &pin, nullptr) == S_OK) pins.push_back(pin);
    walk->Release();
    return pins;
}

void ReleaseAll(std::vector<IPin *> &pins)
{
    for (IPin *pin : pins) pin->Release();
    pins.clear();
}

// A pin without IKsPropertySet, or one that returns anything but a whole GUID, counts as having no
// category and matches none that is asked for.
bool HasCategory(IPin *pin, const GUID &category)
{
    IKsPropertySet *props = Query<IKsPropertySet>(pin);
    if (!props) return false;
    GUID found = GUID_NULL;
    DWORD returned = 0;
    const bool ok = SUCCEEDED(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &found, sizeof(GUID), &returned))
                    && returned == sizeof(GUID) && found == category;
    props->Release();
    return ok;
}

// The connection's type when connected, else any type the pin offers.
bool HasMajorType(IPin *pin, const GUID &type)
{
    AM_MEDIA_TYPE connected {};
    // This call fails on an unconnected pin, and the types on offer are then looked through
    // instead. The format block it returns is ours to free.
    if (SUCCEEDED(pin->ConnectionMediaType(&connected))) {
        const bool same = connected.majortype == type;
        FreeMediaType(connected);
        return same;
    }
    IEnumMediaTypes *types = nullptr;
    if (FAILED(pin->EnumMediaTypes(&types)) || !types) return false;
    bool found = false;
    AM_MEDIA_TYPE *mt = nullptr;
    while (!found && types->Next(1, &mt, nullptr) == S_OK) {
        found = mt->majortype == type;
        // Frees the structure as well as its format block, unlike FreeMediaType above, whose
        // structure is on the stack.
        DeleteMediaType(mt);
    }
    types->Release();
    return found;
}

// A null dir, category or type sets no condition, so FindInterface can ask for pins of both
// directions and ConnectTo for pins of any type.
bool Matches(IPin *pin, const PIN_DIRECTION *dir, const GUID *category, const GUID *type, bool unconnected)
{
    PIN_DIRECTION pd;
    if (dir && (FAILED(pin->QueryDirection(&pd)) || pd != *dir)) return false;
    if (category && !HasCategory(pin, *category)) return false;
    if (type && !HasMajorType(pin, *type)) return false;
    if (unconnected) {
        IPin *peer = nullptr;
        // ConnectedTo hands out a reference to the peer, which must be released even though only
        // its presence matters.
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            peer->Release();
            return false;
        }
    }
    return true;
}

// The filter comes with the reference QueryPinInfo took, for the caller to release. The info
// starts zeroed, so a failed query gives null.
IBaseFilter *PeerFilter(IPin *pin)
{
    IPin *peer = nullptr;
    if (FAILED(pin->ConnectedTo(&peer)) || !peer) return nullptr;
    PIN_INFO info {};
    peer->QueryPinInfo(&info);
    peer->Release();
    return info.pFilter;
}

// Holds one reference to a graph, which is either given by SetFiltergraph or made by the first
// GetFiltergraph. RenderStream makes neither call itself and needs the graph to be there already.
class CaptureGraphBuilder : public CUnknown, public ICaptureGraphBuilder2 {
public:
    CaptureGraphBuilder(LPUNKNOWN pUnk, HRESULT *phr) : CUnknown(L"Capture graph builder", pUnk, phr) {}
    ~CaptureGraphBuilder() override
    {
        if (m_graph) m_graph->Release();
    }
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        if (riid == IID_ICaptureGraphBuilder2) return GetInterface(static_cast<ICaptureGraphBuilder2 *>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT STDMETHODCALLTYPE SetFiltergraph(IGraphBuilder *pfg) override
    {
        if (!pfg) return E_POINTER;
        // The graph is set once: a second call is refused, and so is a first call after
        // GetFiltergraph has made a graph.
        if (m_graph) return E_UNEXPECTED;
        pfg->AddRef();
        m_graph = pfg;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFiltergraph(IGraphBuilder **ppfg) override
    {
        if (!ppfg) return E_POINTER;
        if (!m_graph) {
            HRESULT hr = CreateFilterGraph(IID_IGraphBuilder, reinterpret_cast<void **>(&m_graph));
            if (FAILED(hr)) return hr;
        }
        // One reference stays with the builder until its destructor, and this second one is the
        // caller's.
        m_graph->AddRef();
        *ppfg = m_graph;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetOutputFileName(const GUID *, LPCOLESTR, IBaseFilter **, IFileSinkFilter **) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ControlStream(const GUID *, const GUID *, IBaseFilter *, REFERENCE_TIME *, REFERENCE_TIME *,
                                            WORD, WORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AllocCapFile(LPCOLESTR, DWORDLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyCaptureFile(LPOLESTR, LPOLESTR, int, IUnknown *) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE FindPin(IUnknown *pSource, PIN_DIRECTION pindir, const GUID *pCategory, const GUID *pType,
                                      BOOL fUnconnected, int num, IPin **ppPin) override
    {
        if (!pSource || !ppPin) return E_POINTER;
        *ppPin = nullptr;
        // The source may be a pin itself. It is then the sole candidate, so any num but 0 fails,
        // and the reference from Query passes to the caller.
        if (IPin *pin = Query<IPin>(pSource)) {
            if (num == 0 && Matches(pin, &pindir, pCategory, pType, fUnconnected)) {
                *ppPin = pin;
                return S_OK;
            }
            pin->Release();
            return E_FAIL;
        }
        IBaseFilter *filter = Query<IBaseFilter>(pSource);
        if (!filter) return E_NOINTERFACE;
        std::vector<IPin *> pins = PinsOf(filter);
        filter->Release();
        int seen = 0;
        for (IPin *pin : pins)
            if (Matches(pin, &pindir, pCategory, pType, fUnconnected) && seen++ == num) {
                // The caller's own reference, since ReleaseAll drops the list's.
                pin->AddRef();
                *ppPin = pin;
                break;
            }
        ReleaseAll(pins);
        return *ppPin ? S_OK : E_FAIL;
    }

    HRESULT STDMETHODCALLTYPE FindInterface(const GUID *pCategory, const GUID *pType, IBaseFilter *pf, REFIID riid,
                                            void **ppint) override
    {
        if (!pf || !ppint) return E_POINTER;
        *ppint = nullptr;
        // The filter itself is asked first, whatever the category and type; these narrow down its
        // pins alone.
        if (SUCCEEDED(pf->QueryInterface(riid, ppint)) && *ppint) return S_OK;
        // The pins of the category and type, then the filters upstream (the
        // device's crossbars and tuners) and downstream of the filter.
        std::vector<IPin *> pins = PinsOf(pf);
        HRESULT hr = E_NOINTERFACE;
        for (IPin *pin : pins)
            if (Matches(pin, nullptr, pCategory, pType, false) && SUCCEEDED(pin->QueryInterface(riid, ppint)) && *ppint) {
                hr = S_OK;
                break;
            }
        ReleaseAll(pins);
        if (hr == S_OK) return hr;
        // Filters already visited, so that a loop or two paths to one filter end the walk. The
        // addresses are for comparison and hold no reference.
        std::set<IBaseFilter *> seen { pf };
        for (PIN_DIRECTION dir : { PINDIR_INPUT, PINDIR_OUTPUT })
            if (Around(pf, dir, riid, ppint, seen)) return S_OK;
        return E_NOINTERFACE;
    }

    HRESULT STDMETHODCALLTYPE RenderStream(const GUID *pCategory, const GUID *pType, IUnknown *pSource,
                                           IBaseFilter *pfCompressor, IBaseFilter *pfRenderer) override
    {
        if (!pSource) return E_POINTER;
        if (!m_graph) return E_UNEXPECTED;
        IPin *out = nullptr;
        // The source's first free output of the category and type; a connected one is passed over,
        // so a second call can render the next matching pin.
        HRESULT hr = FindPin(pSource, PINDIR_OUTPUT, pCategory, pType, TRUE, 0, &out);
        if (FAILED(hr)) return VFW_E_CANNOT_CONNECT;
        if (pfCompressor) {
            // With an intermediate filter the stream is joined to it first, and the search for an
            // output starts again there, without category or type.
            hr = ConnectTo(out, pfCompressor);
            out->Release();
            out = nullptr;
            if (FAILED(hr)) return hr;
            // Without a sink the work ends at the intermediate filter, which the caller can
            // connect further.
            if (!pfRenderer) return S_OK;
            if (FAILED(FindPin(pfCompressor, PINDIR_OUTPUT, nullptr, nullptr, TRUE, 0, &out))) return VFW_E_CANNOT_CONNECT;
        }
        // Reached when neither an intermediate filter nor a sink was given, so there is nothing to
        // connect to.
        if (!pfRenderer) {
            out->Release();
            return E_INVALIDARG;
        }
        hr = ConnectTo(out, pfRenderer);
        out->Release();
        return hr;
    }

private:
    // The graph's Connect from the pin to the filter's first free input that
    // takes it.
    HRESULT ConnectTo(IPin *out, IBaseFilter *sink)
    {
        std::vector<IPin *> pins = PinsOf(sink);
        const PIN_DIRECTION in = PINDIR_INPUT;
        // Stands when the sink has no free input; otherwise the code of the last failed Connect is
        // returned.
        HRESULT hr = VFW_E_CANNOT_CONNECT;
        for (IPin *pin : pins)
            if (Matches(pin, &in, nullptr, nullptr, true) && SUCCEEDED(hr = m_graph->Connect(out, pin))) break;
        ReleaseAll(pins);
        return hr;
    }

    // Walks from filter to filter in one direction, depth first, until one has the interface. The
    // direction stays the same through the recursion, so a search upstream does not turn down
    // another branch.
    bool Around(IBaseFilter *filter, PIN_DIRECTION dir, REFIID riid, void **ppint, std::set<IBaseFilter *> &seen)
    {
        std::vector<IPin *> pins = PinsOf(filter);
        bool found = false;
        for (IPin *pin : pins) {
            PIN_DIRECTION pd;
            // After a find the remaining pins are skipped here, and ReleaseAll below still lets go
            // of each.
            if (found || FAILED(pin->QueryDirection(&pd)) || pd != dir) continue;
            IBaseFilter *next = PeerFilter(pin);
            if (!next) continue;
            // insert reports false for a filter already in the set, which is then not asked again.
            if (seen.insert(next).second)
                found = (SUCCEEDED(next->QueryInterface(riid, ppint)) && *ppint) || Around(next, dir, riid, ppint, seen);
            next->Release();
        }
        ReleaseAll(pins);
        return found;
    }

    IGraphBuilder *m_graph { nullptr };
};

HRESULT CreateCaptureGraphBuilder(REFIID riid, void **ppv)
{
    return CreateUnknown<CaptureGraphBuilder>(riid, ppv);
}

ClassRegistration g_captureGraphBuilder(CLSID_CaptureGraphBuilder2, &CreateCaptureGraphBuilder);

} // namespace
} // namespace vn::dshow
