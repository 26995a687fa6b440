// Offscreen graphics worlds, the current port and rectangular regions.
#include "GraphicsPort.h"
#include <algorithm>
#include <map>

using namespace qt;

namespace {
Registry<CGrafPort> g_worlds;
// The port in use when no world is current. It has no pixel map and is not in g_worlds, so
// functions that deal with it test for its address.
CGrafPort g_screen = [] {
    CGrafPort p;
    p.portRect = {-32767, -32767, 32767, 32767};
    p.clip = p.portRect;
    return p;
}();
CGrafPort *g_current = &g_screen;
std::mutex g_pixMapsLock;
// Leads from a pixel map handle back to the world that made it, so that IsPixMap can compare the
// two; guarded by g_pixMapsLock.
std::map<PixMapHandle, CGrafPort *> g_pixMaps;
// Rows must fit in 14 bits, because readers mask rowBytes with 0x3FFF to drop the flag bits above.
// A 32-bit world can be 4095 pixels wide (16380 bytes) but not 4096 (16384).
constexpr int kMaxRowBytes = 0x3FFF;
} // namespace

namespace qt {
bool IsGWorld(const CGrafPort *port) { return g_worlds.Has(port); }
CGrafPort *CurrentPort() { return g_current; }

int BytesPerPixel(OSType pixelFormat)
{
    switch (pixelFormat) {
    case k32ARGBPixelFormat:
    case k32BGRAPixelFormat:
        return 4;
    case k24BGRPixelFormat:
        return 3;
    default:
        return 0;
    }
}

bool IsPixMap(PixMapHandle pm)
{
    if (!pm || HandleBytes(reinterpret_cast<Handle>(pm)) < sizeof(PixMap))
        return false;
    std::lock_guard<std::mutex> l(g_pixMapsLock);
    auto it = g_pixMaps.find(pm);
    if (it == g_pixMaps.end())
        return false;
    const CGrafPort *port = it->second;
    const PixMap &p = **pm;
    // rowBytes is compared with its 0x8000 flag included, as MakeGWorld keeps the flagged value in
    // the port too.
    return p.baseAddr == reinterpret_cast<const char *>(port->Bits()) && p.rowBytes == port->rowBytes &&
           !std::memcmp(&p.bounds, &port->portRect, sizeof(Rect)) && p.pixelFormat == port->pixelFormat;
}

Rect Intersect(const Rect &a, const Rect &b)
{
    Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
    // Rectangles that do not meet give an inverted one: rows 0 to 10 and 20 to 30 yield top 20 and
    // bottom 10, which becomes the zero rectangle.
    if (EmptyRect(r))
        r = {0, 0, 0, 0};
    return r;
}

Rect Union(const Rect &a, const Rect &b)
{
    // An empty rectangle counts like any other: the zero rectangle joined with one from 10 to 20
    // reaches from 0 to 20.
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}
} // namespace qt

namespace {
// A world of the bounds, over the caller's pixels when 'external' is given
// (rows of 'externalRowBytes'), else over pixels of its own cleared to white.
QDErr MakeGWorld(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, unsigned char *external,
                 long externalRowBytes)
{
    if (!offscreenGWorld || !boundsRect)
        return paramErr;
    *offscreenGWorld = nullptr;
    int bpp = BytesPerPixel(pixelFormat);
    if (!bpp)
        return paramErr;
    long width = long(boundsRect->right) - boundsRect->left, height = long(boundsRect->bottom) - boundsRect->top;
    if (width <= 0 || height <= 0)
        return paramErr;
    // Rows of the world's own are padded to a multiple of 4: 5 pixels of 3 bytes make 15, plus 3
    // is 18, rounded down to 16. A caller's row size is taken as given, and the next test refuses
    // one too short for the width.
    long rowBytes = external ? externalRowBytes : (width * bpp + 3) & ~3L;
    if (rowBytes > kMaxRowBytes || rowBytes < width * bpp)
        return paramErr;
    auto *port = new CGrafPort;
    port->offscreen = true;
    port->portRect = *boundsRect;
    port->clip = *boundsRect;
    // The caller's pixels are borrowed: DisposeGWorld does not free them, and they must outlive
    // the world.
    if (external)
        port->external = external;
    else
        port->pixels.assign(size_t(rowBytes) * size_t(height), 0xFF);
    PixMap pm{};
    pm.baseAddr = reinterpret_cast<Ptr>(port->Bits());
    // The top bit marks a PixMap as opposed to a plain BitMap, so a row of 16 bytes is stored as
    // 0x8010.
    pm.rowBytes = SInt16(0x8000 | rowBytes);
    pm.bounds = *boundsRect;
    pm.hRes = pm.vRes = 72 << 16;
    pm.pixelType = 16;
    pm.pixelSize = SInt16(bpp * 8);
    pm.cmpCount = 3;
    pm.cmpSize = 8;
    pm.pixelFormat = pixelFormat;
    port->portPixMap = reinterpret_cast<PixMapHandle>(MakeHandle(&pm, sizeof(pm)));
    if (!port->portPixMap) {
        delete port;
        return memFullErr;
    }
    port->rowBytes = pm.rowBytes;
    port->pixelFormat = pixelFormat;
    {
        std::lock_guard<std::mutex> l(g_pixMapsLock);
        g_pixMaps[port->portPixMap] = port;
    }
    g_worlds.Add(port);
    *offscreenGWorld = port;
    return noErr;
}
} // namespace

QDErr QTNewGWorld(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle, GDHandle,
                  GWorldFlags)
{
    QT_ENTRY();
    return MakeGWorld(offscreenGWorld, pixelFormat, boundsRect, nullptr, 0);
}

QDErr QTNewGWorldFromPtr(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle,
                         GDHandle, GWorldFlags, void *baseAddr, long rowBytes)
{
    QT_ENTRY();
    // A null pointer would make MakeGWorld allocate pixels of its own.
    if (!baseAddr)
        return paramErr;
    return MakeGWorld(offscreenGWorld, pixelFormat, boundsRect, static_cast<unsigned char *>(baseAddr), rowBytes);
}

void DisposeGWorld(GWorldPtr offscreenGWorld)
{
    QT_ENTRY();
    if (!g_worlds.Has(offscreenGWorld))
        return;
    g_worlds.Remove(offscreenGWorld);
    // Without this g_current would point at the deleted world.
    if (g_current == offscreenGWorld)
        g_current = &g_screen;
    {
        // The map entry goes before the handle is freed, so that IsPixMap cannot lead from this
        // handle to a deleted port.
        std::lock_guard<std::mutex> l(g_pixMapsLock);
        g_pixMaps.erase(offscreenGWorld->portPixMap);
    }
    FreeHandle(reinterpret_cast<Handle>(offscreenGWorld->portPixMap));
    delete offscreenGWorld;
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld)
{
    QT_ENTRY();
    if (offscreenGWorld == &g_screen || !g_worlds.Has(offscreenGWorld))
        return nullptr;
    return offscreenGWorld->portPixMap;
}


// Locking changes nothing here; the result tells whether the pixel map is still as its world made
// it.
Boolean LockPixels(PixMapHandle pm) { QT_ENTRY(); return IsPixMap(pm); }
void UnlockPixels(PixMapHandle) { QT_ENTRY(); }

Ptr GetPixBaseAddr(PixMapHandle pm)
{
    QT_ENTRY();
    return IsPixMap(pm) ? (*pm)->baseAddr : nullptr;
}

void GetGWorld(CGrafPtr *port, GDHandle *gdh)
{
    QT_ENTRY();
    if (port)
        *port = g_current;
    if (gdh)
        *gdh = nullptr;
}

void SetGWorld(CGrafPtr port, GDHandle)
{
    QT_ENTRY();
    // A null or disposed port selects the screen, which keeps g_current from becoming null.
    g_current = (port == &g_screen || g_worlds.Has(port)) ? port : &g_screen;
}

// ---------------------------------------------------------------------------
namespace {
bool IsRegion(RgnHandle rgn)
{
    return rgn && HandleBytes(reinterpret_cast<Handle>(rgn)) >= sizeof(MacRegion);
}
} // namespace

RgnHandle NewRgn()
{
    QT_ENTRY();
    MacRegion r{sizeof(MacRegion), {0, 0, 0, 0}};
    return reinterpret_cast<RgnHandle>(MakeHandle(&r, sizeof(r)));
}

void DisposeRgn(RgnHandle rgn)
{
    QT_ENTRY();
    if (IsRegion(rgn))
        FreeHandle(reinterpret_cast<Handle>(rgn));
}

void SetRectRgn(RgnHandle rgn, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom)
{
    QT_ENTRY();
    if (IsRegion(rgn)) {
        // The parameters come left first, a Rect holds top first. A rectangle without area, such
        // as left 10 and right 10, is stored as the zero rectangle.
        Rect r{top, left, bottom, right};
        (*rgn)->rgnBBox = EmptyRect(r) ? Rect{0, 0, 0, 0} : r;
    }
}

void GetClip(RgnHandle rgn)
{
    QT_ENTRY();
    if (IsRegion(rgn))
        (*rgn)->rgnBBox = g_current->clip;
}

void SetClip(RgnHandle rgn)
{
    QT_ENTRY();
    // The box is copied, so the region may be disposed of afterwards.
    if (IsRegion(rgn))
        g_current->clip = (*rgn)->rgnBBox;
}

void ClipRect(const Rect *r)
{
    QT_ENTRY();
    if (r)
        g_current->clip = EmptyRect(*r) ? Rect{0, 0, 0, 0} : *r;
}
