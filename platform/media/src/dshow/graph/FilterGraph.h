// The filter graph manager: the filters of one graph, their connections,
// the graph's clock and its state.
#pragma once
#include <streams.h>
#include <atomic>
#include <deque>
#include <string>
#include <vector>

namespace vn::dshow {

class FilterGraph : public CUnknown, public IFilterGraph2, public IMediaControl, public IMediaFilter, public IGraphConfig,
                    public IMediaEventEx, public IMediaEventSink, public IMediaSeeking, public IVideoWindow,
                    public IBasicVideo {
public:
    FilterGraph(LPUNKNOWN pUnk, HRESULT *phr);
    ~FilterGraph() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    // IFilterGraph
    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter *pFilter, LPCWSTR pName) override;
    HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter *pFilter) override;
    HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters **ppEnum) override;
    HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR pName, IBaseFilter **ppFilter) override;
    HRESULT STDMETHODCALLTYPE ConnectDirect(IPin *ppinOut, IPin *ppinIn, const AM_MEDIA_TYPE *pmt) override;
    HRESULT STDMETHODCALLTYPE Reconnect(IPin *ppin) override;
    HRESULT STDMETHODCALLTYPE Disconnect(IPin *ppin) override;
    HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() override;
    // IGraphBuilder, IFilterGraph2
    HRESULT STDMETHODCALLTYPE Connect(IPin *ppinOut, IPin *ppinIn) override;
    HRESULT STDMETHODCALLTYPE Render(IPin *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    // A file source for the file (its output typed by the container).
    HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter **ppFilter) override;
    HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Abort() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ShouldOperationContinue() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddSourceFilterForMoniker(IMoniker *pMoniker, IUnknown *, LPCWSTR name, IBaseFilter **ppFilter) override;
    HRESULT STDMETHODCALLTYPE ReconnectEx(IPin *, const AM_MEDIA_TYPE *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RenderEx(IPin *, DWORD, DWORD *) override { return E_NOTIMPL; }
    // IMediaControl (its automation half is not offered)
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Run() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE GetState(LONG msTimeout, OAFilterState *pfs) override;
    HRESULT STDMETHODCALLTYPE RenderFile(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddSourceFilter(BSTR, IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FilterCollection(IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegFilterCollection(IDispatch **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StopWhenReady() override { return Stop(); }
    // IMediaFilter
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID *pClsID) override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD dwMilliSecsTimeout, FILTER_STATE *State) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock *pClock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock **pClock) override;
    // IGraphConfig
    HRESULT STDMETHODCALLTYPE AddFilterToCache(IBaseFilter *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveFilterFromCache(IBaseFilter *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStartTime(REFERENCE_TIME *prtStart) override;
    // IMediaEvent (FilterGraphEvents.cpp)
    HRESULT STDMETHODCALLTYPE GetEventHandle(OAEVENT *hEvent) override;
    HRESULT STDMETHODCALLTYPE GetEvent(long *lEventCode, LONG_PTR *lParam1, LONG_PTR *lParam2, long msTimeout) override;
    HRESULT STDMETHODCALLTYPE WaitForCompletion(long msTimeout, long *pEvCode) override;
    HRESULT STDMETHODCALLTYPE CancelDefaultHandling(long lEvCode) override;
    HRESULT STDMETHODCALLTYPE RestoreDefaultHandling(long lEvCode) override;
    HRESULT STDMETHODCALLTYPE FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }
    // IMediaEventEx: each queued event is also posted to the window.
    HRESULT STDMETHODCALLTYPE SetNotifyWindow(OAHWND hwnd, long lMsg, LONG_PTR lInstanceData) override;
    HRESULT STDMETHODCALLTYPE SetNotifyFlags(long lNoNotifyFlags) override;
    HRESULT STDMETHODCALLTYPE GetNotifyFlags(long *lplNoNotifyFlags) override;
    // IMediaEventSink
    HRESULT STDMETHODCALLTYPE Notify(long EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) override;
    // IMediaSeeking: that of the stream the first renderer reads
    HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD *pCapabilities) override;
    HRESULT STDMETHODCALLTYPE CheckCapabilities(DWORD *pCapabilities) override;
    HRESULT STDMETHODCALLTYPE IsFormatSupported(const GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE QueryPreferredFormat(GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE IsUsingTimeFormat(const GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID *pFormat) override;
    HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG *pDuration) override;
    HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG *pStop) override;
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG *pCurrent) override;
    HRESULT STDMETHODCALLTYPE ConvertTimeFormat(LONGLONG *pTarget, const GUID *pTargetFormat, LONGLONG Source,
                                                const GUID *pSourceFormat) override;
    HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG *pCurrent, DWORD dwCurrentFlags, LONGLONG *pStop,
                                           DWORD dwStopFlags) override;
    HRESULT STDMETHODCALLTYPE GetPositions(LONGLONG *pCurrent, LONGLONG *pStop) override;
    HRESULT STDMETHODCALLTYPE GetAvailable(LONGLONG *pEarliest, LONGLONG *pLatest) override;
    HRESULT STDMETHODCALLTYPE SetRate(double dRate) override;
    HRESULT STDMETHODCALLTYPE GetRate(double *pdRate) override;
    HRESULT STDMETHODCALLTYPE GetPreroll(LONGLONG *pllPreroll) override;

    // IVideoWindow and IBasicVideo: those of the first filter that has them
    // (the video renderer); E_NOINTERFACE while there is none.
    HRESULT STDMETHODCALLTYPE put_WindowStyle(LONG style) override;
    HRESULT STDMETHODCALLTYPE get_WindowStyle(LONG *style) override;
    HRESULT STDMETHODCALLTYPE put_Visible(LONG visible) override;
    HRESULT STDMETHODCALLTYPE get_Visible(LONG *visible) override;
    HRESULT STDMETHODCALLTYPE put_Left(LONG left) override;
    HRESULT STDMETHODCALLTYPE get_Left(LONG *left) override;
    HRESULT STDMETHODCALLTYPE put_Width(LONG width) override;
    HRESULT STDMETHODCALLTYPE get_Width(LONG *width) override;
    HRESULT STDMETHODCALLTYPE put_Top(LONG top) override;
    HRESULT STDMETHODCALLTYPE get_Top(LONG *top) override;
    HRESULT STDMETHODCALLTYPE put_Height(LONG height) override;
    HRESULT STDMETHODCALLTYPE get_Height(LONG *height) override;
    HRESULT STDMETHODCALLTYPE put_Owner(OAHWND owner) override;
    HRESULT STDMETHODCALLTYPE get_Owner(OAHWND *owner) override;
    HRESULT STDMETHODCALLTYPE put_MessageDrain(OAHWND drain) override;
    HRESULT STDMETHODCALLTYPE get_MessageDrain(OAHWND *drain) override;
    HRESULT STDMETHODCALLTYPE SetWindowForeground(LONG focus) override;
    HRESULT STDMETHODCALLTYPE NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wParam, LONG_PTR lParam) override;
    HRESULT STDMETHODCALLTYPE get_VideoWidth(LONG *width) override;
    HRESULT STDMETHODCALLTYPE get_VideoHeight(LONG *height) override;

private:
    // The first member's interface, with a reference; null when none has it.
    template <class I> I *MemberInterface(REFIID riid);

    struct Event {
        long code;
        LONG_PTR param1;
        LONG_PTR param2;
    };
    // The seeking of the stream the first renderer (a filter with inputs and
    // no outputs) reads, with a reference; null when there is none.
    IMediaSeeking *RendererSeeking();
    size_t CountRenderers();
    void QueueEvent(const Event &event);
    void ForgetCompletions();

    struct Member {
        IBaseFilter *filter;  // with the graph's reference
        std::wstring name;
    };
    // The filters, those nearest the renderers first.
    std::vector<IBaseFilter *> DownstreamFirst();
    void DisconnectPins(IBaseFilter *filter);
    HRESULT ConnectThrough(IPin *ppinOut, IPin *ppinIn, int depth);
    HRESULT ConnectWithConverter(IPin *ppinOut, IPin *ppinIn);
    bool Contains(IBaseFilter *filter);
    // Makes the reconnections filters asked for during a connection.
    void ReconnectWaiting();

    CCritSec m_lock;
    std::vector<Member> m_filters;
    LONG m_version { 0 };
    IReferenceClock *m_pClock { nullptr };
    bool m_bClockChosen { false };
    FILTER_STATE m_state { State_Stopped };
    REFERENCE_TIME m_tStart { 0 };
    REFERENCE_TIME m_tPausedAt { 0 };  // stream time when paused from running
    // A filter asks for a reconnection from inside a connection, holding
    // its own lock and often the lock of the filter connecting to it; the
    // reconnection is made once the connecting call has returned, with no
    // filter's lock held (a reconnection reaches the filter upstream, whose
    // lock comes before the caller's).
    int m_connecting { 0 };
    bool m_reconnecting { false };
    std::deque<IPin *> m_reconnects;  // with a reference

    // Events have a lock of their own: filters report them from streaming
    // threads while the graph's lock is held for a state change.
    CCritSec m_eventLock;
    std::deque<Event> m_events;
    HANDLE m_eventSignal { nullptr };  // manual reset: set while events wait
    std::vector<IBaseFilter *> m_completed;  // not referenced
    // The renderers a completion waits for, counted as streaming begins.
    std::atomic<size_t> m_streamingRenderers { 0 };
    bool m_defaultComplete { true };
    OAHWND m_notifyWindow { 0 };
    long m_notifyMessage { 0 };
    LONG_PTR m_notifyParam { 0 };
    long m_notifyFlags { 0 };
};

} // namespace vn::dshow
