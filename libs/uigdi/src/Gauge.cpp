/*
 * Runs a small window that shows a sampled number as a bar of LEDs. OnCreate makes the sampler and
 * the painter, and from then on a timer drives Sample, which hands the new value to the painter,
 * works out its area from the ranges and asks for a repaint. The painter reads the ranges back
 * from the gauge to scale the bar and colour its LEDs, so gauge and painter share one scale.
 * Sampler and painter last until OnDestroy, which also clears the sampled state. The CPU and disk
 * gauges at the end supply their own ranges and readings.
 */
#include <QuarnUiGdi/Gauge.h>

#include <afxdc.h>

#include <algorithm>
#include <climits>

namespace QuarnUiGdi {

namespace {
constexpr UINT_PTR kSampleTimer = 1;
}

IMPLEMENT_DYNAMIC(CGauge, CWnd)

BEGIN_MESSAGE_MAP(CGauge, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
END_MESSAGE_MAP()

// The sampler is handed back in OnDestroy, while the derived gauge is whole;
// a gauge whose window outlives its derived part only loses its painter here.
CGauge::~CGauge()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    delete m_painter;
    m_painter = nullptr;
}

// Both pointers are cleared once given up, so a second call does nothing. The sampler goes back
// through DestroySampler, while the painter is owned here and simply deleted.
void CGauge::Release()
{
    if (m_sampler != nullptr)
        DestroySampler(m_sampler);
    m_sampler = nullptr;
    delete m_painter;
    m_painter = nullptr;
}

BOOL CGauge::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, UINT paintStyle)
{
    // Stored first, because WM_CREATE arrives inside CWnd::Create and OnCreate passes this style
    // to CreatePainter.
    m_paintStyle = paintStyle;
    return CWnd::Create(AfxRegisterWndClass(0), nullptr, style | WS_CHILD, rect, parent, id);
}

// Both bounds are inclusive. Ranges are kept in the order added and are not checked for gaps or
// overlap.
void CGauge::AddRange(int low, int high, int area)
{
    m_ranges.push_back({ low, high, area });
}

// The first range added that holds the value wins; a value outside them gives -1. With the CPU
// ranges, 59 is in area 0, 60 in area 1 and 101 in none.
int CGauge::GetArea(int value) const
{
    for (const Range& range : m_ranges)
        if (value >= range.low && value <= range.high)
            return range.area;
    return -1;
}

// Returns false past the end and leaves the outputs alone, which lets the painter loop over the
// ranges until it fails.
bool CGauge::GetRange(int index, int& low, int& high, int& area) const
{
    if (index < 0 || index >= GetRangeCount())
        return false;
    low = m_ranges[index].low;
    high = m_ranges[index].high;
    area = m_ranges[index].area;
    return true;
}

// Before the window exists the rate is only remembered, and OnCreate starts the timer. Zero stops
// the sampling.
void CGauge::SetRefreshRate(UINT milliseconds)
{
    m_refresh = milliseconds;
    if (GetSafeHwnd() == nullptr)
        return;
    KillTimer(kSampleTimer);
    if (m_refresh > 0)
        SetTimer(kSampleTimer, m_refresh, nullptr);
}

int CGauge::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    m_sampler = CreateSampler();
    m_painter = CreatePainter(m_paintStyle);
    // A gauge can live without a sampler, since Sample then returns early, but having no painter
    // makes the creation of the window fail.
    if (m_painter == nullptr)
        return -1;
    CRect client;
    GetClientRect(client);
    m_painter->OnSize(client.Width(), client.Height());
    // Sampled at once, so the gauge need not wait a full interval for its first value.
    Sample();
    if (m_refresh > 0)
        SetTimer(kSampleTimer, m_refresh, nullptr);
    return 0;
}

void CGauge::OnDestroy()
{
    KillTimer(kSampleTimer);
    Release();
    // A window created again on this object starts afresh: its first sample repaints, and its
    // first area counts as a change from -1.
    m_sampled = false;
    m_area = -1;
    CWnd::OnDestroy();
}

void CGauge::OnSize(UINT, int cx, int cy)
{
    if (m_painter != nullptr)
        m_painter->OnSize(cx, cy);
    Invalidate(FALSE);
}

void CGauge::Sample()
{
    int value = 0;
    if (m_sampler == nullptr || m_painter == nullptr || !m_sampler->SampleValue(value))
        return;
    // Compared before SetValue overwrites the painter's old value. The m_sampled test makes the
    // first sample repaint even when it equals the value the painter started with.
    const bool changed = !m_sampled || value != m_painter->GetValue();
    m_sampled = true;
    m_painter->SetValue(value);
    const int area = GetArea(value);
    if (area != m_area) {
        const int old = m_area;
        // Stored before the call, so a handler that causes another sample sees the new area and is
        // not told twice. A CPU load going from 59 to 60 calls OnAreaChanged(1, 0).
        m_area = area;
        OnAreaChanged(area, old);
    }
    if (changed && GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

CGaugePainter* CGauge::CreatePainter(UINT)
{
    return new CBarLEDPainter(this);
}

void CGauge::SendParentNotifyAreaChanged(int newArea, int oldArea)
{
    CWnd* parent = GetSafeHwnd() != nullptr ? GetParent() : nullptr;
    if (parent == nullptr)
        return;
    // SendMessage returns only when the parent has handled the notice, so the record can live on
    // the stack.
    NMGAUGEAREA notice {};
    notice.hdr.hwndFrom = m_hWnd;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    notice.hdr.code = GN_AREACHANGED;
    notice.newArea = newArea;
    notice.oldArea = oldArea;
    parent->SendMessage(WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

void CGauge::Draw(CDC& dc, const CRect& rect)
{
    if (m_painter != nullptr)
        m_painter->OnPaint(&dc, rect);
    else
        dc.FillSolidRect(rect, RGB(0, 0, 0));
}

void CGauge::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    Draw(dc, client);
}

BOOL CGauge::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased; OnPaint covers the whole client area, and erasing first
    // would flicker.
    return TRUE;
}

void CGauge::OnTimer(UINT_PTR id)
{
    if (id == kSampleTimer)
        Sample();
    else
        CWnd::OnTimer(id);
}

// A fixed orientation wins; otherwise the shape decides, and a square counts as vertical.
bool CBarLEDPainter::IsVertical() const
{
    if (m_orientation == Vertical)
        return true;
    if (m_orientation == Horizontal)
        return false;
    return m_height >= m_width;
}

void CBarLEDPainter::SetAreaColours(int area, COLORREF lit, COLORREF dim)
{
    // There are three colour pairs, for areas 0 to 2; other areas are ignored.
    if (area < 0 || area > 2)
        return;
    m_lit[area] = lit;
    m_dim[area] = dim;
}

// Gives the number of lit LEDs, from 0 to m_count, on a scale from the lowest to the highest bound
// of the ranges. On a 0 to 100 scale with ten LEDs, 44 lights 4 and 45 lights 5.
int CBarLEDPainter::ValueToBar(int value)
{
    int lowest = INT_MAX, highest = INT_MIN, low = 0, high = 0, area = 0;
    for (int i = 0; m_gauge != nullptr && m_gauge->GetRange(i, low, high, area); ++i) {
        lowest = std::min(lowest, low);
        highest = std::max(highest, high);
    }
    // With no ranges, or a scale of a single point, there is nothing to divide by: the bar is full
    // above that point and empty otherwise.
    if (lowest >= highest)
        return value > lowest ? m_count : 0;
    const double share = (double(value) - lowest) / (double(highest) - lowest);
    return std::clamp(static_cast<int>(share * m_count + 0.5), 0, m_count);
}

CRect CBarLEDPainter::GetBarRect(int index) const
{
    if (m_count <= 0)
        return CRect();
    if (IsVertical()) {
        // LED 0 is at the bottom. Neighbours compute their common edge from the same product, so
        // rounding leaves no gap: a height of 100 with three LEDs gives 67 to 100, 34 to 67 and 0
        // to 34.
        const int top = m_height - static_cast<int>(double(index + 1) * m_height / m_count);
        const int bottom = m_height - static_cast<int>(double(index) * m_height / m_count);
        return CRect(0, top, m_width, bottom);
    }
    const int left = static_cast<int>(double(index) * m_width / m_count);
    const int right = static_cast<int>(double(index + 1) * m_width / m_count);
    return CRect(left, 0, right, m_height);
}

// The area of the lowest range whose values reach past the LED (so the first
// value that lights it is in that area); an LED no range reaches is in the
// area of the highest range.
int CBarLEDPainter::GetBarArea(int index)
{
    // With the CPU ranges and ten LEDs, 59 lights 6 and 84 lights 8, so LEDs 0 to 5 are in area 0,
    // 6 and 7 in area 1, and 8 and 9 in area 2.
    int result = -1, resultLow = INT_MAX, top = 0, topHigh = INT_MIN, low = 0, high = 0, area = 0;
    for (int i = 0; m_gauge != nullptr && m_gauge->GetRange(i, low, high, area); ++i) {
        if (high > topHigh) {
            topHigh = high;
            top = area;
        }
        if (low < resultLow && ValueToBar(high) > index) {
            resultLow = low;
            result = area;
        }
    }
    return std::clamp(result >= 0 ? result : top, 0, 2);
}

void CBarLEDPainter::OnSize(int cx, int cy)
{
    CGaugePainter::OnSize(cx, cy);
    m_width = cx;
    m_height = cy;
}

void CBarLEDPainter::OnPaint(CDC* dc, CRect rect)
{
    dc->FillSolidRect(rect, RGB(0, 0, 0));
    const int lit = ValueToBar(m_value);
    const bool vertical = IsVertical();
    for (int i = 0; i < m_count; ++i) {
        CRect led = GetBarRect(i);
        // One pixel of black between LEDs and round them.
        if (vertical)
            led.DeflateRect(1, 0, 1, led.Height() > 2 ? 1 : 0);
        else
            led.DeflateRect(0, 1, led.Width() > 2 ? 1 : 0, 1);
        // On a very small gauge the margins can use up the LED.
        if (led.IsRectEmpty())
            continue;
        const int area = GetBarArea(i);
        dc->FillSolidRect(led, i < lit ? m_lit[area] : m_dim[area]);
    }
}

IMPLEMENT_DYNAMIC(CCPUGauge, CGauge)

CCPUGauge::CCPUGauge()
{
    // The ranges meet without a gap and cover the 0 to 100 percent that SampleValue returns.
    AddRange(0, 59, 0);
    AddRange(60, 84, 1);
    AddRange(85, 100, 2);
    SetRefreshRate(1000);
}

CCPUGauge::~CCPUGauge()
{
    // Done here as well as in the base, so that OnDestroy runs while the object is still a
    // CCPUGauge.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

bool CCPUGauge::QueryTimes(ULONGLONG& idle, ULONGLONG& total)
{
    FILETIME idleTime {}, kernelTime {}, userTime {};
    if (!::GetSystemTimes(&idleTime, &kernelTime, &userTime))
        return false;
    const auto units = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    idle = units(idleTime);
    // GetSystemTimes counts idle time within kernel time, so kernel plus user is already the
    // whole.
    total = units(kernelTime) + units(userTime);
    return true;
}

// The first sample only sets the start; a sample with no time passed, or
// with counts that went back, keeps the value shown.
bool CCPUGauge::SampleValue(int& value)
{
    ULONGLONG idle = 0, total = 0;
    if (!QueryTimes(idle, total))
        return false;
    const bool started = m_started;
    // The old counts are saved and the new ones stored before any check below, so a rejected
    // sample still becomes the start of the next interval.
    const ULONGLONG lastIdle = m_idle, lastTotal = m_total;
    m_started = true;
    m_idle = idle;
    m_total = total;
    if (!started) {
        value = 0;
        return true;
    }
    if (total <= lastTotal || idle < lastIdle)
        return false;
    const ULONGLONG spent = total - lastTotal;
    // Capped at the time spent, so the unsigned subtraction below cannot wrap.
    const ULONGLONG idled = std::min(idle - lastIdle, spent);
    // Adding half the divisor rounds to the nearest percent: 1000 units spent and 874 idle give
    // (12600 + 500) / 1000 = 13.
    value = static_cast<int>(((spent - idled) * 100 + spent / 2) / spent);
    return true;
}

CGaugePainter* CCPUGauge::CreatePainter(UINT)
{
    return new CBarLEDPainter(this);
}

IMPLEMENT_DYNAMIC(CDiskSpaceGauge, CGauge)

CDiskSpaceGauge::CDiskSpaceGauge()
{
    SetLimits(50, 500);
    SetRefreshRate(1000);
}

CDiskSpaceGauge::~CDiskSpaceGauge()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// The limits are raised where needed so that no range is empty. With 50 and 500 the areas are 2
// for 0 to 49, 1 for 50 to 499 and 0 for 500 to 2000, which is the top of the scale. A new area
// shows only at the next sample.
void CDiskSpaceGauge::SetLimits(int criticalMB, int lowMB)
{
    criticalMB = std::max(criticalMB, 1);
    lowMB = std::max(lowMB, criticalMB + 1);
    m_lowMB = lowMB;
    ClearRanges();
    AddRange(0, criticalMB - 1, 2);
    AddRange(criticalMB, lowMB - 1, 1);
    AddRange(lowMB, 4 * lowMB, 0);
}

bool CDiskSpaceGauge::SampleValue(int& value)
{
    if (m_folder.IsEmpty())
        return false;
    ULARGE_INTEGER available {}, total {}, free {};
    if (!::GetDiskFreeSpaceExW(m_folder, &available, &total, &free))
        return false;
    // Uses the bytes available to the calling user, which a quota can make fewer than the free
    // bytes on the disk.
    const ULONGLONG megabytes = available.QuadPart >> 20;
    // Capped in 64 bits before narrowing, at the top of the highest range, so a large disk shows a
    // full bar and stays in area 0.
    value = static_cast<int>(std::min<ULONGLONG>(megabytes, 4ULL * ULONGLONG(m_lowMB)));
    return true;
}

CGaugePainter* CDiskSpaceGauge::CreatePainter(UINT)
{
    return new CBarLEDPainter(this);
}

} // namespace QuarnUiGdi
