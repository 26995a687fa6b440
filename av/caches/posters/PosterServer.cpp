/*
 * Answers poster orders from the cache and queues those that need work for one background thread.
 * A client's call looks up the cached picture, then joins a matching queued order or adds a new
 * one; Serve picks the next ready order, runs one step of it, caches any result and notifies the
 * listeners, who order again to fetch it. The list keeps drafts ahead of full-quality work and,
 * within a pass, big orders first. Where both locks are needed, m_listLock is taken before
 * m_listenerLock.
 */
#include "caches/posters/PosterServer.h"

#include "engine/module/NotifyWnd.h"
#include "engine/state/EngineServices.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/RecList.h"

#include <Raster/GPUContext.h>

namespace QuarnAV {

CPosterServer::CPosterServer(IEngineServices* engine)
    : CIdleServer(engine), m_work(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    GetThread().SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
}

CPosterServer::~CPosterServer()
{
    // The thread has to be finished before the list is emptied and the event closed, because Serve
    // uses both.
    GetThread().Abort();
    GetThread().WaitUntilFinished(INFINITE);
    {
        CSingleLock lock(&m_listLock, TRUE);
        m_orders.clear();
    }
    if (m_work)
        ::CloseHandle(m_work);
}

bool CPosterServer::IsEnding() const
{
    return ::WaitForSingleObject(const_cast<CPosterServer*>(this)->GetThread().GetAbortEvent(), 0) == WAIT_OBJECT_0;
}

CVideoRenderUser* CPosterServer::GetVideoRenderUser()
{
    return new Rec::AV::Video::CRecTree;
}

void CPosterServer::ReleaseVideoRenderUser(CVideoRenderUser* user)
{
    delete dynamic_cast<Rec::AV::Video::CRecTree*>(user);
}

CPosterOrder* CPosterServer::MakeOrder(CVideoRenderUser* user, const CVideoStreamInfo& stream, const CSize& size,
                                       CTPos pos)
{
    auto* recorder = dynamic_cast<Rec::CRecTree*>(user);
    if (!recorder)
        return nullptr;
    const CDIBFormat& format = stream.GetDIBFormat();
    // The box is cut down to the source's size: a 400 by 300 box over a 320 by 240 format becomes
    // 320 by 240.
    const CSize clamped(std::min(size.cx, format.GetWidth()), std::min(size.cy, format.GetHeight()));
    return new CPosterOrder(this, clamped, pos, recorder->GetRecList(), &stream);
}

int CPosterServer::Order(CVideoFrame** out, CVideoRenderUser* user, const CVideoStreamInfo& stream, const CSize& size,
                         CTPos pos, bool queue, HWND window, LONG value, LONG* outId)
{
    Kernel::CPtr<CPosterOrder> order(MakeOrder(user, stream, size, pos));
    if (!order)
        return Order_None;
    return Order(out, order.Get(), queue, window, value, outId);
}

int CPosterServer::Order(CVideoFrame** out, const wchar_t* path, const CSize& size, CTPos pos, bool queue,
                         HWND window, LONG value, LONG* outId)
{
    if (!path)
        return Order_None;
    Kernel::CPtr<CPosterOrder> order(new CFilePosterOrder(this, size, pos, CString(path)));
    return Order(out, order.Get(), queue, window, value, outId);
}

int CPosterServer::OrderNow(CVideoFrame** out, CVideoRenderUser* user, const CVideoStreamInfo& stream,
                            const CSize& size, CTPos pos, bool useCache)
{
    Kernel::CPtr<CPosterOrder> order(MakeOrder(user, stream, size, pos));
    if (!order)
        return Order_None;
    return OrderNow(out, order.Get(), useCache);
}

int CPosterServer::Order(CVideoFrame** out, CPosterOrder* order, bool queue, HWND window, LONG value, LONG* outId)
{
    if (IsEnding())
        return Order_None;
    CTPos position = order->GetPosition();
    CSize size = order->GetSize();
    int quality = 0;
    CVideoFrame* cached = nullptr;
    const int found = m_cache.Find(&cached, order->GetHash(), position, size, quality);
    // An exact hit still needs work while it is only a draft (quality 0). An exact hit without a
    // frame is a recorded failure and is not tried again.
    const bool work = found != CPosterCache::Found_Exact || (cached && quality != 1);
    if (work && queue) {
        const LONG id = m_nextId.fetch_add(1);
        if (outId)
            *outId = id;
        order->AddListener(window, value, id);
        if (found == CPosterCache::Found_Exact)
            order->SetPass(1);  // only the draft is cached: straight to full quality
        // The id belongs to the listener and not to the order, so after a merge it can still be
        // cancelled alone.
        if (!MergeRequest(order))
            AddRequest(order);
    } else {
        if (outId)
            *outId = -1;
        // Nothing is queued here, but a matching order already waiting moves ahead of its peers,
        // since its poster has just been asked for again.
        UpdateRequest(order);
    }
    *out = cached;
    return found == CPosterCache::Found_Exact ? Order_Exact
                                              : found == CPosterCache::Found_Nearest ? Order_Nearest : Order_None;
}

int CPosterServer::OrderNow(CVideoFrame** out, CPosterOrder* order, bool useCache)
{
    if (IsEnding())
        return Order_None;
    CVideoFrame* cached = nullptr;
    int found = CPosterCache::Found_None, quality = 0;
    if (useCache) {
        CTPos position = order->GetPosition();
        CSize size = order->GetSize();
        found = m_cache.Find(&cached, order->GetHash(), position, size, quality);
    }
    const bool work = found != CPosterCache::Found_Exact || (cached && quality != 1);
    if (!work) {
        *out = cached;
        return Order_Exact;
    }
    if (cached)
        cached->Release();
    // Goes straight to full quality, worked on by the caller's own thread.
    order->SetPass(1);
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    order->SetEvent(event);
    CVideoFrame* frame = nullptr;
    int result;
    // Ends when a frame comes, when the order is done or failed, or when a single wait passes
    // kOrderNowWait (10 seconds) without a signal. The limit applies to each wait, not to the
    // whole call.
    while ((result = order->Process(&frame)) == CPosterOrder::Process_Pending && !frame)
        if (::WaitForSingleObject(event, kOrderNowWait) == WAIT_TIMEOUT)
            break;
    // The order's pipeline goes before the event it signals.
    order->DropPipeline();
    order->SetEvent(nullptr);
    ::CloseHandle(event);
    if (result == CPosterOrder::Process_Pending && !frame) {
        *out = nullptr;
        return Order_None;
    }
    // A failed order gets here with a null frame, which is cached like a picture and returned as
    // Order_Exact.
    if (useCache)
        m_cache.Add(frame, order->GetHash(), order->GetPosition(), order->GetSize(), 1);
    *out = frame;
    return Order_Exact;
}

bool CPosterServer::Cancel(LONG id)
{
    CSingleLock list(&m_listLock, TRUE);
    CSingleLock listeners(&m_listenerLock, TRUE);
    for (auto it = m_orders.begin(); it != m_orders.end(); ++it) {
        CPosterOrder* order = it->Get();
        if (!order->RemoveListener(id))
            continue;
        // The order goes only when its last listener has left. Serve holds a reference of its own,
        // so an order being processed outlives the erase.
        if (order->GetListeners().empty())
            m_orders.erase(it);
        return true;
    }
    return false;
}

void CPosterServer::Exit()
{
    CSingleLock lock(&m_listLock, TRUE);
    GetThread().Abort();
    m_orders.clear();
}

int CPosterServer::GetOrderCount()
{
    CSingleLock lock(&m_listLock, TRUE);
    return static_cast<int>(m_orders.size());
}

int CPosterServer::GetBigCount()
{
    CSingleLock lock(&m_listLock, TRUE);
    int count = 0;
    for (const auto& order : m_orders)
        count += order->IsBig() ? 1 : 0;
    return count;
}

void CPosterServer::SendNotice(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // In slices, so a window that does not answer never keeps the service
    // from ending; a send refused at once (no such window) is not tried again.
    for (;;) {
        const DWORD start = ::GetTickCount();
        if (SendToWindow(window, message, wParam, lParam, kNoticeSlice))
            return;
        // A refused send returns quickly, while a silent window uses up its slice: less than 125
        // ms of the 250 counts as refused.
        if (IsEnding() || ::GetTickCount() - start < kNoticeSlice / 2)
            return;
    }
}

CPosterServer::OrderList::iterator CPosterServer::GetInsert(CPosterOrder* order)
{
    // An order goes ahead of its equals, so the latest one asked for is served first, and a small
    // order goes behind the big ones of its pass. With two big orders and one small one waiting in
    // pass 0, a new small one lands third and a new big one first.
    for (auto it = m_orders.begin(); it != m_orders.end(); ++it) {
        const CPosterOrder& q = **it;
        if (q.GetPass() > order->GetPass() || (q.GetPass() == order->GetPass() && q.IsBig() <= order->IsBig()))
            return it;
    }
    return m_orders.end();
}

void CPosterServer::AddRequest(CPosterOrder* order)
{
    {
        CSingleLock lock(&m_listLock, TRUE);
        m_orders.insert(GetInsert(order), Kernel::CPtr<CPosterOrder>(order));
    }
    ::SetEvent(m_work);
}

bool CPosterServer::Remove(CPosterOrder* order)
{
    CSingleLock lock(&m_listLock, TRUE);
    for (auto it = m_orders.begin(); it != m_orders.end(); ++it)
        if (it->Get() == order) {
            m_orders.erase(it);
            return true;
        }
    return false;
}

void CPosterServer::Move(CPosterOrder* order)
{
    CSingleLock lock(&m_listLock, TRUE);
    // Held across the removal, since the list may own the last reference. An order no longer
    // listed, for example after Cancel, is not put back.
    Kernel::CPtr<CPosterOrder> held(order);
    if (Remove(order))
        m_orders.insert(GetInsert(order), held);
}

bool CPosterServer::MergeRequest(CPosterOrder* order)
{
    CSingleLock list(&m_listLock, TRUE);
    CSingleLock listeners(&m_listenerLock, TRUE);
    for (const auto& queued : m_orders)
        if (queued->IsSameAs(*order)) {
            // Move takes this element out of the list, so a separate reference is kept and the
            // loop is left at once instead of stepping on from a removed element.
            Kernel::CPtr<CPosterOrder> same(queued);
            same->AppendListeners(*order);
            Move(same.Get());
            return true;
        }
    return false;
}

void CPosterServer::UpdateRequest(CPosterOrder* order)
{
    CSingleLock lock(&m_listLock, TRUE);
    for (const auto& queued : m_orders)
        if (queued->IsSameAs(*order)) {
            Kernel::CPtr<CPosterOrder> same(queued);
            Move(same.Get());
            return;
        }
}

void CPosterServer::Minimize(OrderList::iterator chosen)
{
    CSingleLock lock(&m_listLock, TRUE);
    int kept = 1;  // the chosen order's
    for (auto it = m_orders.begin(); it != m_orders.end(); ++it) {
        // The chosen order counts as the first of kMaxBig, so of the other big ones the nine
        // nearest the front keep their pipelines and the rest give theirs up.
        if (it == chosen || !(*it)->IsBig())
            continue;
        if (kept < kMaxBig)
            ++kept;
        else
            (*it)->DropPipeline();
    }
}

bool CPosterServer::GetNextActive(Kernel::CPtr<CPosterOrder>& out)
{
    CSingleLock lock(&m_listLock, TRUE);
    const DWORD now = ::GetTickCount();
    bool draftPending = false;
    int bigPassed = 0;
    for (auto it = m_orders.begin(); it != m_orders.end(); ++it) {
        CPosterOrder& order = **it;
        const bool ready = order.IsReady();
        // The unsigned subtraction stays right when the tick count wraps around.
        const bool recent = !ready && DWORD(now - order.GetLastActivity()) <= kIdleTicks;
        // Drafts are sorted first, so by the time a full-quality order is reached this tells
        // whether a draft ahead is still waiting for its inputs; if one is, full quality waits
        // too.
        if ((ready || recent) && order.GetPass() == 0)
            draftPending = true;
        if (ready && (order.GetPass() == 0 || !draftPending)) {
            out = *it;
            Minimize(it);
            return true;
        }
        // An order idle past the limit no longer holds the others back.
        if (order.IsBig() && (ready || recent)) {
            // With kMaxBig active big orders already passed over, nothing behind them is started,
            // because Minimize would then have to take a pipeline from one of them.
            if (++bigPassed >= kMaxBig)
                return false;
        }
    }
    return false;
}

void CPosterServer::Serve(HANDLE abort)
{
    Raster::InitGPUContext();
    for (;;) {
        const HANDLE handles[] = { abort, m_work };
        // The abort event is listed first, so it wins when both are signalled.
        if (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
        ::ResetEvent(m_work);
        Kernel::CPtr<CPosterOrder> order;
        // With nothing ready the thread goes back to sleep until the work event is signalled
        // again.
        if (!GetNextActive(order))
            continue;
        // Read before Process runs, so that the frame is cached under the pass that made it even
        // if the order then moves on to the next.
        const int pass = order->GetPass();
        CVideoFrame* frame = nullptr;
        const int result = order->Process(&frame);
        if (result != CPosterOrder::Process_Pending || frame) {
            m_cache.Add(frame, order->GetHash(), order->GetPosition(), order->GetSize(), pass);
            std::vector<CPosterListener> listeners;
            {
                CSingleLock lock(&m_listenerLock, TRUE);
                // Copied so that the notices are sent with neither lock held. A window that orders
                // or cancels while handling a notice would otherwise block on a lock this thread
                // keeps while waiting for that window.
                listeners = order->GetListeners();
            }
            order->Notify(listeners, frame != nullptr);
            // Pending with a frame means the draft is done: the order stays listed and is sorted
            // again for its next pass.
            if (result == CPosterOrder::Process_Pending)
                Move(order.Get());
            else
                Remove(order.Get());
        } else {
            Move(order.Get());
        }
        ::SetEvent(m_work);
        if (frame)
            frame->Release();
    }
    Raster::ExitGPUContext();
}

} // namespace QuarnAV
