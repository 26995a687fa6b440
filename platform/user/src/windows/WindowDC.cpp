// Device contexts of windows for a process without the drawing layer, whose
// bridge replaces these when it loads: a DC here is an image, a clip region
// and a window, and the only drawing it knows is FillRect with system-colour
// brushes. Region handles are not known here at all.
#include <user/WindowDC.h>
#include <QPainter>
#include <mutex>
#include <unordered_set>

namespace vn::user {

namespace {

struct InterimDC {
    QImage *image { nullptr };
    QRegion clip;
    HWND hwnd { nullptr };
};

std::mutex g_dcMutex;
std::unordered_set<InterimDC *> g_dcs;

InterimDC *Lookup(HDC hdc)
{
    auto *dc = reinterpret_cast<InterimDC *>(hdc);
    std::lock_guard lock(g_dcMutex);
    return g_dcs.count(dc) ? dc : nullptr;
}

HDC InterimCreate(QImage *image, const QRegion &clip, HWND hwnd)
{
    auto *dc = new InterimDC { image, clip, hwnd };
    std::lock_guard lock(g_dcMutex);
    g_dcs.insert(dc);
    return reinterpret_cast<HDC>(dc);
}

void InterimRelease(HDC hdc)
{
    auto *dc = reinterpret_cast<InterimDC *>(hdc);
    {
        std::lock_guard lock(g_dcMutex);
        if (!g_dcs.erase(dc))
            return;
    }
    delete dc;
}

HWND InterimWindow(HDC hdc)
{
    InterimDC *dc = Lookup(hdc);
    return dc ? dc->hwnd : nullptr;
}

bool InterimFillRect(HDC hdc, const RECT &rect, HBRUSH brush)
{
    InterimDC *dc = Lookup(hdc);
    const auto index = reinterpret_cast<UINT_PTR>(brush);
    if (!dc || !dc->image || dc->image->isNull() || index == 0 || index > COLOR_MENUBAR + 1)
        return false;
    QPainter painter(dc->image);
    painter.setClipRegion(dc->clip);
    painter.fillRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                     QColor::fromRgb(SysColorRgb(static_cast<int>(index - 1))));
    return true;
}

WindowDCBridge g_bridge { &InterimCreate, &InterimRelease, &InterimWindow, &InterimFillRect, nullptr, nullptr, nullptr };

} // namespace

void SetWindowDCBridge(const WindowDCBridge &bridge) { g_bridge = bridge; }
const WindowDCBridge &GetWindowDCBridge() { return g_bridge; }

} // namespace vn::user
