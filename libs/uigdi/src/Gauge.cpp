#include <QuarnUiGdi/Gauge.h>

#include <afxdc.h>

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
    m_paintStyle = paintStyle;
    return CWnd::Create(AfxRegisterWndClass(0), nullptr, style | WS_CHILD, rect, parent, id);
}

void CGauge::AddRange(int low, int high, int area)
{
    m_ranges.push_back({ low, high, area });
}

int CGauge::GetArea(int value) const
{
    for (const Range& range : m_ranges)
        if (value >= range.low && value <= range.high)
            return range.area;
    return -1;
}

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
    if (m_painter == nullptr)
        return -1;
    CRect client;
    GetClientRect(client);
    m_painter->OnSize(client.Width(), client.Height());
    Sample();
    if (m_refresh > 0)
        SetTimer(kSampleTimer, m_refresh, nullptr);
    return 0;
}

void CGauge::OnDestroy()
{
    KillTimer(kSampleTimer);
    Release();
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
    const bool changed = !m_sampled || value != m_painter->GetValue();
    m_sampled = true;
    m_painter->SetValue(value);
    const int area = GetArea(value);
    if (area != m_area) {
        const int old = m_area;
        m_area = area;
        OnAreaChanged(area, old);
    }
    if (changed && GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

void CGauge::SendParentNotifyAreaChanged(int newArea, int oldArea)
{
    CWnd* parent = GetSafeHwnd() != nullptr ? GetParent() : nullptr;
    if (parent == nullptr)
        return;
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
    return TRUE;
}

void CGauge::OnTimer(UINT_PTR id)
{
    if (id == kSampleTimer)
        Sample();
    else
        CWnd::OnTimer(id);
}

} // namespace QuarnUiGdi
