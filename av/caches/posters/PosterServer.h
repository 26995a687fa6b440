// The poster service: stills of a described timeline, or of a media file, at
// a position, fitted into a box, for timeline displays. An order is answered
// at once from the cache (the exact poster, the nearest of the same source,
// or none) and, when better is needed, queued; the service's thread makes a
// quick draft and then the full quality, caches each and tells every waiting
// window after each pass, and the client orders again to receive it.
#pragma once

#include "caches/IdleServer.h"
#include "caches/posters/PosterCache.h"
#include "caches/posters/PosterOrder.h"

#include <Kernel/Ptr.h>

#include <afxmt.h>

#include <atomic>
#include <list>

namespace QuarnAV {

class CVideoRenderUser;
class CVideoStreamInfo;

class CPosterServer : public CIdleServer
{
public:
    // Results of Order and OrderNow.
    enum { Order_None = 0, Order_Nearest = 1, Order_Exact = 2 };
    static constexpr DWORD kCacheBytes = 4 * 1024 * 1024;
    static constexpr int kMaxBig = 10;
    // An order idle this long no longer holds back the full-quality passes
    // nor counts among the orders holding pipelines.
    static constexpr DWORD kIdleTicks = 10000;
    static constexpr DWORD kOrderNowWait = 10000;
    // How long one try of a notice waits for the window before looking
    // whether the service is ending.
    static constexpr UINT kNoticeSlice = 250;

    explicit CPosterServer(IEngineServices* engine);
    ~CPosterServer() override;

    // A recorder for the client to describe its timeline into, and its end.
    CVideoRenderUser* GetVideoRenderUser();
    void ReleaseVideoRenderUser(CVideoRenderUser* user);

    int Order(CVideoFrame** out, CVideoRenderUser* user, const CVideoStreamInfo& stream, const CSize& size, CTPos pos,
              bool queue, HWND window, LONG value, LONG* outId);
    int Order(CVideoFrame** out, const wchar_t* path, const CSize& size, CTPos pos, bool queue, HWND window,
              LONG value, LONG* outId);
    int OrderNow(CVideoFrame** out, CVideoRenderUser* user, const CVideoStreamInfo& stream, const CSize& size,
                 CTPos pos, bool useCache);
    bool Cancel(LONG id);
    void Exit() override;
    int GetOrderCount();
    int GetBigCount();

    HANDLE GetWorkEvent() const { return m_work; }
    CPosterCache& GetCache() { return m_cache; }
    // A notice to a window, given up on when the service ends first.
    void SendNotice(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    int Order(CVideoFrame** out, CPosterOrder* order, bool queue, HWND window, LONG value, LONG* outId);
    int OrderNow(CVideoFrame** out, CPosterOrder* order, bool useCache);
    void Serve(HANDLE abort) override;

private:
    using OrderList = std::list<Kernel::CPtr<CPosterOrder>>;

    bool IsEnding() const;
    CPosterOrder* MakeOrder(CVideoRenderUser* user, const CVideoStreamInfo& stream, const CSize& size, CTPos pos);
    void AddRequest(CPosterOrder* order);
    bool MergeRequest(CPosterOrder* order);
    void UpdateRequest(CPosterOrder* order);
    bool Remove(CPosterOrder* order);
    void Move(CPosterOrder* order);
    OrderList::iterator GetInsert(CPosterOrder* order);
    void Minimize(OrderList::iterator chosen);
    bool GetNextActive(Kernel::CPtr<CPosterOrder>& out);

    HANDLE m_work;
    CPosterCache m_cache { kCacheBytes };
    std::atomic<LONG> m_nextId { 0 };
    OrderList m_orders;
    CCriticalSection m_listLock;
    CCriticalSection m_listenerLock;
};

} // namespace QuarnAV
