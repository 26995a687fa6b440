// What makes a window's DC a real device context of this library: the window
// layer asks through its bridge for a DC over the window's client-area image
// clipped to what may be painted, and for region and bitmap handles as Qt
// values. Installed when this library loads.
#include "GdiInternal.h"
#include "WindowDC.h"

#include <vector>

namespace VnGdi {
HDC NewDc(std::shared_ptr<Dc> dc);
void InitDisplayCaps(Dc &dc);
}  // namespace VnGdi

using namespace VnGdi;

namespace {

HDC BridgeCreate(QImage *image, const QRegion &clip, HWND hwnd)
{
    if (!image) {
        auto dc = std::make_shared<Dc>(DcKind::Screen);
        InitDisplayCaps(*dc);
        return NewDc(dc);
    }
    HDC hdc = CreateImageDC(image, hwnd);
    if (!hdc) return nullptr;
    std::vector<RECT> rects;
    rects.reserve(clip.rectCount());
    for (const QRect &r : clip) rects.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    SetDCVisibleRects(hdc, rects.data(), (int)rects.size());
    return hdc;
}

void BridgeRelease(HDC hdc) { DeleteDC(hdc); }

HWND BridgeWindow(HDC hdc)
{
    auto dc = GetDc(hdc);
    return dc ? dc->hwnd : nullptr;
}

bool BridgeFillRect(HDC hdc, const RECT &rect, HBRUSH brush) { return FillRect(hdc, &rect, brush) != 0; }

bool BridgeReadRegion(HRGN hrgn, QRegion &region)
{
    auto r = Get<Region>(hrgn, OBJ_REGION);
    if (!r) return false;
    region = r->rgn;
    return true;
}

bool BridgeWriteRegion(HRGN hrgn, const QRegion &region)
{
    auto r = Get<Region>(hrgn, OBJ_REGION);
    if (!r) return false;
    r->rgn = region;
    return true;
}

bool BridgeReadBitmap(HBITMAP hbm, QImage &image)
{
    image = ImageFromBitmap(hbm);
    return !image.isNull();
}

const bool g_installed = [] {
    vn::user::WindowDCBridge bridge;
    bridge.create = &BridgeCreate;
    bridge.release = &BridgeRelease;
    bridge.window = &BridgeWindow;
    bridge.fillRect = &BridgeFillRect;
    bridge.readRegion = &BridgeReadRegion;
    bridge.writeRegion = &BridgeWriteRegion;
    bridge.readBitmap = &BridgeReadBitmap;
    vn::user::SetWindowDCBridge(bridge);
    return true;
}();

}  // namespace
