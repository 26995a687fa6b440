/*
 * Totals the lengths of a disc's tracks, finds one track's times, keeps the observers in order of
 * priority and creates the control. Each track visitor clears its own state, hands itself to
 * Accept, which calls its visit methods back, and then reads what they gathered, so one visitor
 * object serves one query at a time. In the observer list as in the track walk, a negative answer
 * is a failure and 2 an early end.
 */
#include "export/cd/CDControl.h"

#include "export/cd/MciCDControl.h"

#include <afxexcept.h>
#include <winerror.h>

#include <new>
#include <vector>

namespace QuarnAV {

namespace {
const long kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// E_OUTOFMEMORY when the list cannot grow.
template <typename F>
long Grow(F grow)
{
    // MFC throws CMemoryException by pointer, so the handler has to delete it, while bad_alloc is
    // caught by reference.
    try {
        grow();
    } catch (CMemoryException* e) {
        e->Delete();
        return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return 0;
}
} // namespace

long CCDTotalLengthVisitor::VisitTrackLength(const CTPos& length)
{
    m_total = CTPos(m_total.GetSamples() + length.GetSamples());
    return 0;
}

long CCDTotalLengthVisitor::GetCDLength(CCDControl& control, CTPos& length)
{
    m_total = CTPos();
    const long hr = control.Accept(this);
    // On a failed walk length is left as it was, so a partial sum does not reach the caller.
    if (hr >= 0)
        length = m_total;
    return hr;
}

void CCDTrackInfoVisitor::NonVirtualInit()
{
    m_wanted = 0;
    m_start = CTPos();
    m_length = CTPos();
    m_current = -1;
    m_found = false;
}

long CCDTrackInfoVisitor::VisitTrack(unsigned long index)
{
    m_current = long(index);
    return 0;
}

long CCDTrackInfoVisitor::VisitTrackStart(const CTPos& start)
{
    if (m_current == long(m_wanted))
        m_start = start;
    return 0;
}

long CCDTrackInfoVisitor::VisitTrackLength(const CTPos& length)
{
    // The length is the last of a track's three visits, so the start is already stored and the
    // walk can end here.
    if (m_current != long(m_wanted))
        return 0;
    m_length = length;
    m_found = true;
    return 2;
}

long CCDTrackInfoVisitor::GetTrackInfo(CCDControl& control, unsigned long index, CTPos& start, CTPos& length)
{
    start = CTPos();
    length = CTPos();
    NonVirtualInit();
    m_wanted = index;
    const long hr = control.Accept(this);
    if (hr < 0)
        return hr;
    // Running out of tracks is no failure to Accept, so m_found alone tells a missing track.
    if (!m_found)
        return kNotFound;
    start = m_start;
    length = m_length;
    return hr;
}

long CObserverList::Add(CCDControl::CCDControlEvents* observer)
{
    return Grow([&] {
        const int priority = observer->GetObserverPriority();
        // With priorities 5, 3, 3 in the list, a new 4 goes before the first 3 and a new 3 goes to
        // the tail.
        for (POSITION at = m_observers.GetHeadPosition(); at;) {
            const POSITION here = at;
            auto* other = static_cast<CCDControl::CCDControlEvents*>(m_observers.GetNext(at));
            if (other->GetObserverPriority() < priority) {
                m_observers.InsertBefore(here, observer);
                return;
            }
        }
        m_observers.AddTail(observer);
    });
}

long CObserverList::AddHead(CCDControl::CCDControlEvents* observer)
{
    return Grow([&] { m_observers.AddHead(observer); });
}

long CObserverList::Remove(CCDControl::CCDControlEvents* observer)
{
    const POSITION at = m_observers.Find(observer);
    if (!at)
        return kNotFound;
    m_observers.RemoveAt(at);
    return 0;
}

long CObserverList::Visit(CVisitor& visitor)
{
    // Over the observers of the moment: one may leave (or another join) while
    // it is told; one that has left is not told.
    std::vector<CCDControl::CCDControlEvents*> observers;
    for (POSITION at = m_observers.GetHeadPosition(); at;)
        observers.push_back(static_cast<CCDControl::CCDControlEvents*>(m_observers.GetNext(at)));
    long result = 0;
    for (CCDControl::CCDControlEvents* observer : observers) {
        // Find compares the pointer only, so an observer deleted after leaving the list is not
        // touched.
        if (!m_observers.Find(observer))
            continue;
        result = visitor.Visit(observer);
        if (result < 0 || result == 2)
            break;
    }
    return result;
}

CCDControl* CreateCDControl()
{
    return new (std::nothrow) CMciCDControl;
}

} // namespace QuarnAV
