/*
 * Carries pen samples from the desktop's callback to the drawing tools. Deliver queues a sample
 * and posts messages to the notify window; ReadPackets, run by the packet message or called
 * directly, empties the queue and updates the current state. While the tablet is closed, samples
 * are dropped.
 */
#include "tools/PenTablet.h"

#include <vntablet.h>

namespace {

void FromDesktop(const VNTABLETSAMPLE* pSample, void* pContext)
{
    auto* pTablet = static_cast<CPenTablet*>(pContext);
    // Must come before Deliver, which ignores samples until the tablet is open.
    if (!pTablet->IsOpen())
        pTablet->Open(0, VN_TABLET_PRESSURE_MAX, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), true);
    PenSample sample;
    sample.cursor = pSample->cursor;
    sample.buttons = pSample->buttons;
    sample.position = CPoint(pSample->x, pSample->y);
    sample.pressure = pSample->pressure;
    sample.down = pSample->down != FALSE;
    sample.proximity = pSample->proximity != FALSE;
    pTablet->Deliver(sample);
}

} // namespace

CPenTablet& CPenTablet::Instance()
{
    static CPenTablet tablet;
    return tablet;
}

void CPenTablet::Open(int pressureMin, int pressureMax, int extentX, int extentY, bool pressure)
{
    m_bOpen = true;
    m_nPressureMin = pressureMin;
    m_nPressureMax = pressureMax;
    m_nExtentX = extentX;
    m_nExtentY = extentY;
    m_bPressure = pressure;
    m_bProximity = m_bPenDown = m_bQueuedProximity = false;
    m_current = PenSample {};
    m_pending.clear();
}

void CPenTablet::Close()
{
    // The reset clears the queue, the serial and all pen state, but the window to notify outlives
    // it, so a later Open needs no new SetNotifyWindow.
    const HWND hNotify = m_hNotify;
    *this = CPenTablet {};
    m_hNotify = hNotify;
}

void CPenTablet::Queue(const PenSample& sample)
{
    if (!m_bOpen)
        return;
    // A hand far faster than the tools read would otherwise grow the queue
    // without bound; the oldest samples matter least.
    constexpr size_t kLimit = 4096;
    if (m_pending.size() >= kLimit)
        m_pending.pop_front();
    m_pending.push_back(sample);
}

void CPenTablet::Deliver(const PenSample& sample)
{
    if (!m_bOpen)
        return;
    Queue(sample);
    ++m_nSerial;
    // The sample is queued by now, so tools can still read it without a window.
    if (m_hNotify == nullptr || !::IsWindow(m_hNotify))
        return;
    // Compared with the proximity last posted, not m_bProximity, which lags until the messages or
    // packets are read. A run of near samples thus posts one proximity message.
    if (sample.proximity != m_bQueuedProximity) {
        m_bQueuedProximity = sample.proximity;
        ::PostMessage(m_hNotify, WM_VN_TABLET_PROXIMITY, 0, MAKELPARAM(sample.proximity ? 1 : 0, 0));
    }
    ::PostMessage(m_hNotify, WM_VN_TABLET_PACKET, m_nSerial, kPenTabletContext);
}

void CPenTablet::OnPacketMessage(WPARAM, LPARAM context)
{
    // Packets of another context are not ours; ours are read in one go.
    if (context == kPenTabletContext)
        ReadPackets();
}

bool CPenTablet::ReadPackets()
{
    if (!m_bOpen || m_pending.empty())
        return false;
    // Only the newest sample counts: pending pressures 10, 20 and 30 leave 30 current. With
    // nothing pending the earlier state stays.
    m_current = m_pending.back();
    m_pending.clear();
    m_bProximity = m_current.proximity;
    m_bPenDown = m_current.down;
    return true;
}

// The pointer given here comes back as pContext in FromDesktop, so this object must live as long
// as the sink is set.
void CPenTablet::ConnectDesktop() { VnSetTabletSink(&FromDesktop, this); }
