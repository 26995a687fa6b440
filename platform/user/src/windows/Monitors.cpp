// Monitors over Qt's screens: a handle is the screen's place in the list plus
// one, the primary screen first. Tests may stand their own monitors in.
#include <user/Window.h>
#include <winuser_monitor.h>

#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// Both rectangles are half-open, as RECT is: right and bottom lie one past the last pixel.
struct Monitor {
    RECT area;
    RECT work;
};

// Guards g_testMonitors. Readers take a copy under the lock, so a list in use is not changed by a
// later VnSetTestMonitors.
std::mutex g_testLock;
std::vector<Monitor> g_testMonitors;

// QRect::right() is left + width - 1, so the exclusive edge is worked out from the width: left 0
// and width 1920 give right 1920, not 1919.
RECT RectOf(const QRect &r) { return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() }; }

// The result is never empty, so handle 1 can be looked up. Qt's screens are read on the GUI thread
// only; other threads get the test monitors or the 1024 by 768 default.
std::vector<Monitor> Monitors()
{
    {
        std::lock_guard<std::mutex> hold(g_testLock);
        if (!g_testMonitors.empty())
            return g_testMonitors;
    }
    std::vector<Monitor> monitors;
    if (vn::user::OnGuiThread()) {
        QScreen *primary = QGuiApplication::primaryScreen();
        if (primary)
            monitors.push_back({ RectOf(primary->geometry()), RectOf(primary->availableGeometry()) });
        for (QScreen *screen : QGuiApplication::screens())
            if (screen != primary)
                monitors.push_back({ RectOf(screen->geometry()), RectOf(screen->availableGeometry()) });
    }
    if (monitors.empty())
        monitors.push_back({ { 0, 0, 1024, 768 }, { 0, 0, 1024, 768 } });
    return monitors;
}

// The plus one keeps index 0 apart from a null handle, which means no monitor.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

// Squared distance between two rectangles (0 when they touch or overlap).
long long Distance(const RECT &a, const RECT &b)
{
    // Counts the step from the last pixel of one to the first of the other: a.right 100 and b.left
    // 100 give 1, b.left 110 gives 11.
    const long long dx = a.right <= b.left ? b.left - a.right + 1 : b.right <= a.left ? a.left - b.right + 1 : 0;
    const long long dy = a.bottom <= b.top ? b.top - a.bottom + 1 : b.bottom <= a.top ? a.top - b.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

HMONITOR Fallback(const std::vector<Monitor> &monitors, const RECT &r, DWORD flags)
{
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return HandleOf(0);
    if (flags != MONITOR_DEFAULTTONEAREST)
        return nullptr;
    size_t best = 0;
    long long bestDistance = LLONG_MAX;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const long long d = Distance(r, monitors[i].area);
        // Strictly less, so on a tie the earlier monitor wins, the primary before the others.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return HandleOf(best);
}

} // namespace

HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags)
{
    const std::vector<Monitor> monitors = Monitors();
    if (!lprc)
        return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
    RECT r = *lprc;
    // An empty rectangle intersects nothing, so it is widened to one pixel: 50,50,50,50 becomes
    // 50,50,51,51 and finds the monitor holding that point.
    if (r.right <= r.left)
        r.right = r.left + 1;
    if (r.bottom <= r.top)
        r.bottom = r.top + 1;
    size_t best = 0;
    long long bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT shared;
        if (!IntersectRect(&shared, &r, &monitors[i].area))
            continue;
        const long long area = static_cast<long long>(shared.right - shared.left) * (shared.bottom - shared.top);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return bestArea > 0 ? HandleOf(best) : Fallback(monitors, r, dwFlags);
}

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags)
{
    const RECT r { pt.x, pt.y, pt.x + 1, pt.y + 1 };
    return MonitorFromRect(&r, dwFlags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags)
{
    RECT r;
    if (!hwnd || !GetWindowRect(hwnd, &r))
        return dwFlags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
    return MonitorFromRect(&r, dwFlags);
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    if (!lpmi || lpmi->cbSize < sizeof(MONITORINFO))
        return FALSE;
    const auto index = reinterpret_cast<uintptr_t>(hMonitor);
    const std::vector<Monitor> monitors = Monitors();
    // The list is read afresh on each call, so a handle past its present end fails: handle 3 with
    // two monitors.
    if (index == 0 || index > monitors.size())
        return FALSE;
    lpmi->rcMonitor = monitors[index - 1].area;
    lpmi->rcWork = monitors[index - 1].work;
    lpmi->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

// A null list or a count of zero leaves the list empty, which brings Qt's screens back. Without
// work areas, each monitor's whole area serves as its work area.
void VnSetTestMonitors(const RECT *monitors, const RECT *workAreas, int count)
{
    std::lock_guard<std::mutex> hold(g_testLock);
    g_testMonitors.clear();
    for (int i = 0; monitors && i < count; ++i)
        g_testMonitors.push_back({ monitors[i], workAreas ? workAreas[i] : monitors[i] });
}
