// Device contexts: creation, the state stack, stock objects, selection and
// the device's capabilities.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <winerror.h>

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace VnGdi {

// Keeps drawing contexts as reference-counted objects behind handles and serves the calls that
// create, select into, save, restore, query and delete them. A handle is resolved through GetDc,
// which also locks the window surface, if there is one, for as long as the returned DcRef lives.
// The current state sits in one struct holding both raw handles and shared pointers, so SaveDC and
// RestoreDC are plain copies of it. Stock objects are built once on first use, and a new context
// starts from them. Coordinates run from logical through page and base transforms to device units,
// and org shifts those onto the target's pixels.
void EnsureGuiApp()
{
    if (QCoreApplication::instance()) return;
    static std::once_flag once;
    // Threads racing here wait until the first has finished building the application. The inner
    // check covers one that was created between the outer check and this call.
    std::call_once(once, [] {
        if (QCoreApplication::instance()) return;
        // A process without a display (services, tests) still draws text.
        if (!VnHasDisplay())
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps referring to argc and argv for its whole life, so they are static and
        // not locals of the lambda.
        static int argc = 1;
        static char name[] = "vectrine";
        static char *argv[] = {name, nullptr};
        // The widget application: windows made after the first text still
        // need it, and a process has only one application object.
        new QApplication(argc, argv);
        // Without this, closing the last window would end the event loop, though drawing contexts
        // may still be in use.
        QApplication::setQuitOnLastWindowClosed(false);
    });
}

} // namespace VnGdi

// Answers from the running platform plugin when called on the application's own thread, otherwise
// from environment variables. The offscreen and minimal platforms count as no display.
BOOL VnHasDisplay()
{
    // Once the application is there its platform says; before, the environment.
    const auto *app = qobject_cast<const QGuiApplication *>(QCoreApplication::instance());
    // Any other thread falls through to the environment, so its answer reflects the variables and
    // not the platform actually loaded.
    if (app && QThread::currentThread() == app->thread()) {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }
    // An explicit headless choice wins over the display variables: with QT_QPA_PLATFORM=offscreen
    // and DISPLAY=:0 the result is FALSE.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (!std::strcmp(platform, "offscreen") || !std::strcmp(platform, "minimal")))
        return FALSE;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

namespace VnGdi {

// ---- stock objects -------------------------------------------------------------------
namespace {
// Slots without a stock object stay null. The default bitmap is kept apart because it has no index
// of its own for GetStockObject.
struct Stock {
    HGDIOBJ h[STOCK_LAST + 1] = {};
    HBITMAP defaultBitmap = nullptr;
};

// The flag is set before the handle exists. DeleteObject relies on it to report success without
// removing the object, and SelectObject to let a bitmap be in several DCs at once.
HGDIOBJ AddStock(ObjectPtr o)
{
    o->stock = true;
    return AddHandle(std::move(o));
}

HGDIOBJ StockBrush(UINT style, COLORREF c)
{
    auto b = std::make_shared<Brush>();
    b->style = style;
    b->color = c;
    return AddStock(b);
}

// The colour is stored twice: GetObjectW reads the pen's own field, while the brush description
// carries the same value for code that fills with the pen.
HGDIOBJ StockPen(DWORD style, COLORREF c)
{
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->color = c;
    p->brush.lbColor = c;
    return AddStock(p);
}

// Copies at most LF_FACESIZE - 1 characters, so the last element of the name is left as it was and
// must already be zero to end a long name.
HGDIOBJ StockFont(const wchar_t *face, LONG height, LONG weight, BYTE pitch)
{
    auto f = std::make_shared<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = ANSI_CHARSET;
    f->lf.lfPitchAndFamily = pitch;
    wcsncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    return AddStock(f);
}

// The static initialiser runs once, even with several threads, and the table is never freed, so
// stock handles stay valid until the process ends. Nothing called while building it may come back
// to TheStock, since that would re-enter an unfinished initialiser.
Stock &TheStock()
{
    static Stock *s = [] {
        auto *st = new Stock;
        st->h[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
        st->h[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
        st->h[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
        st->h[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
        st->h[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
        st->h[NULL_BRUSH] = StockBrush(BS_NULL, 0);
        st->h[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
        st->h[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
        st->h[NULL_PEN] = StockPen(PS_NULL, 0);
        st->h[OEM_FIXED_FONT] = StockFont(L"Monospace", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        st->h[ANSI_FIXED_FONT] = StockFont(L"Monospace", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        st->h[ANSI_VAR_FONT] = StockFont(L"Sans", 12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        st->h[SYSTEM_FONT] = StockFont(L"Sans", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        st->h[DEVICE_DEFAULT_FONT] = StockFont(L"Sans", 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        st->h[SYSTEM_FIXED_FONT] = StockFont(L"Monospace", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        st->h[DEFAULT_GUI_FONT] = StockFont(L"Sans", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        // The twenty static colours of the default palette.
        static const BYTE pal[20][3] = {
            {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128},
            {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
            {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255},
            {0, 255, 255}, {255, 255, 255}};
        auto p = std::make_shared<Palette>();
        for (auto &e : pal) p->entries.push_back(PALETTEENTRY{e[0], e[1], e[2], 0});
        st->h[DEFAULT_PALETTE] = AddStock(p);
        st->h[DC_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
        st->h[DC_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
        // A memory DC needs a surface before the caller selects one. This single monochrome pixel,
        // with black for 0 and white for 1, is shared by them all.
        auto bm = std::make_shared<Bitmap>();
        bm->px.Allocate(1, 1, 1, false, 2);
        bm->px.monoDDB = true;
        bm->px.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        st->defaultBitmap = (HBITMAP)AddStock(bm);
        return st;
    }();
    return *s;
}
}  // namespace

HBITMAP DefaultBitmap() { return TheStock().defaultBitmap; }
bool IsDcBrush(HGDIOBJ h) { return h == TheStock().h[DC_BRUSH]; }
bool IsDcPen(HGDIOBJ h) { return h == TheStock().h[DC_PEN]; }
// Returns the slot of a stock handle, or -1. The null test in the loop keeps a null handle from
// matching an empty slot. The default bitmap also gives -1, as it is not in the array.
int StockIndex(HGDIOBJ h)
{
    Stock &s = TheStock();
    for (int i = 0; i <= STOCK_LAST; ++i)
        if (s.h[i] && s.h[i] == h) return i;
    return -1;
}

// ---- the DC object ----------------------------------------------------------------------
Dc::Dc(DcKind k) : Object(OBJ_DC), kind(k)
{
    Stock &s = TheStock();
    st.hPen = (HPEN)s.h[BLACK_PEN];
    st.pen = Get<Pen>(st.hPen, OBJ_PEN);
    st.hBrush = (HBRUSH)s.h[WHITE_BRUSH];
    st.brush = Get<Brush>(st.hBrush, OBJ_BRUSH);
    st.hFont = (HFONT)s.h[SYSTEM_FONT];
    st.font = Get<Font>(st.hFont, OBJ_FONT);
    st.hPal = (HPALETTE)s.h[DEFAULT_PALETTE];
    st.pal = Get<Palette>(st.hPal, OBJ_PAL);
    if (k == DcKind::Memory) {
        type = OBJ_MEMDC;
        st.hBitmap = s.defaultBitmap;
        st.bitmap = Get<Bitmap>(st.hBitmap, OBJ_BITMAP);
    } else if (k == DcKind::WinMeta) {
        type = OBJ_METADC;
    } else if (k == DcKind::EnhMeta) {
        type = OBJ_ENHMETADC;
    }
}


Dc::~Dc()
{
    // The body runs before the members are destroyed, so painting ends while the image and the
    // other members still exist.
    painter.reset();
}

// Returns a pointer into the selected bitmap or the DC's own image, so it is good only until
// another bitmap is selected. Null means the DC has no pixels to address directly.
PixelBuffer *Dc::Pixels()
{
    if (kind == DcKind::Memory) return st.bitmap ? &st.bitmap->px : nullptr;
    if (kind == DcKind::Image) return image ? &imagePx : nullptr;
    return nullptr;
}

// A paint device gets its painter on first use, while a printer's must already have been set up.
// Returns null when there is no active painter, so callers have to check.
QPainter *Dc::VectorPainter()
{
    if (kind != DcKind::PaintDevice && kind != DcKind::Printer) return nullptr;
    if (!painter && device && kind == DcKind::PaintDevice) {
        painter = std::make_unique<QPainter>();
        // Dropping a painter that failed to begin lets the next call try again.
        if (!painter->begin(device)) painter.reset();
    }
    return painter && painter->isActive() ? painter.get() : nullptr;
}

// Maps window to viewport. With window origin 10 and extent 100, viewport origin 5 and extent 200,
// the scale is 2 and the offset 5 - 10 * 2 = -15, so x = 60 becomes 105. The window extents are
// divisors and must not be zero.
QTransform Dc::PageTransform() const
{
    double sx = (double)st.vpExt.cx / st.wndExt.cx;
    double sy = (double)st.vpExt.cy / st.wndExt.cy;
    return QTransform(sx, 0, 0, sy, st.vpOrg.x - st.wndOrg.x * sx, st.vpOrg.y - st.wndOrg.y * sy);
}

QTransform Dc::LogicalToDevice() const
{
    QTransform page = PageTransform();
    if (st.graphicsMode == GM_ADVANCED) {
        const XFORM &w = st.world;
        QTransform world(w.eM11, w.eM12, w.eM21, w.eM22, w.eDx, w.eDy);
        // Qt applies the left factor first: world, then page, then base. Swapping them would scale
        // the world offsets wrongly. Outside GM_ADVANCED the stored world transform is ignored but
        // kept.
        return world * page * base;
    }
    return page * base;
}

QPoint Dc::ToDevicePt(int x, int y) const
{
    QPointF p = ToDevice(x, y);
    return QPoint(DeviceInt(p.x()), DeviceInt(p.y()));
}

// Scales a length by the mean of both axis scales, taken from the matrix rows so that rotation
// doesn't alter it. With scales 2 and 4, a length of 5 gives 15.
double Dc::DeviceLength(double len) const
{
    QTransform t = LogicalToDevice();
    double sx = std::hypot(t.m11(), t.m12());
    double sy = std::hypot(t.m21(), t.m22());
    return len * (sx + sy) / 2.0;
}

// Intersects the clip region, the meta region and the visible region, skipping those not set. No
// value means unclipped, which differs from an empty region, where nothing may be drawn.
std::optional<QRegion> Dc::DeviceClip() const
{
    std::optional<QRegion> r = st.clip;
    if (st.metaRgn) r = r ? r->intersected(*st.metaRgn) : *st.metaRgn;
    if (visRgn) r = r ? r->intersected(*visRgn) : *visRgn;
    return r;
}

QRect Dc::TargetRect()
{
    if (PixelBuffer *px = Pixels()) return QRect(0, 0, px->width, px->height);
    if (device) return QRect(0, 0, horzRes, vertRes);
    return QRect();
}

// Gives the target's area in device coordinates with 64 units to spare on each side. For a 100 by
// 50 target with org (10, 20) it starts at (-74, -84) and measures 228 by 178. Without a target
// the resolution stands in.
QRect Dc::DeviceLimit() const
{
    QRect r = const_cast<Dc *>(this)->TargetRect();
    if (r.isEmpty()) r = QRect(0, 0, horzRes, vertRes);
    return r.translated(-org.x, -org.y).adjusted(-64, -64, 64, 64);
}

// Moves the clip from device to target coordinates by adding org, then cuts it to the target, so
// the result never reaches outside the pixels.
QRegion Dc::TargetClip()
{
    QRect all = TargetRect();
    std::optional<QRegion> c = DeviceClip();
    if (!c) return QRegion(all);
    return c->translated(org.x, org.y).intersected(all);
}

void Dc::Damaged(const QRect &r)
{
    if (damage && !r.isEmpty()) {
        QRect d = r.translated(-org.x, -org.y);
        // QRect's right and bottom are the last pixel inside, RECT's the first one outside. A
        // rectangle at x = 5 and 10 wide has right() 14 and is reported as 15.
        RECT rc{d.left(), d.top(), d.right() + 1, d.bottom() + 1};
        damage(damageContext, handle, rc);
    }
}

// The type is checked before the cast because one table holds every kind of object, and the static
// cast itself checks nothing.
static std::shared_ptr<Dc> FindDc(HDC hdc)
{
    ObjectPtr o = LookupHandle(hdc);
    if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC && o->type != OBJ_METADC && o->type != OBJ_ENHMETADC)) {
        SetBadHandle();
        return nullptr;
    }
    return std::static_pointer_cast<Dc>(o);
}

// The lock comes first, since ViewSurface must see a surface that no other thread is changing. A
// null DC gives an empty reference without a lock.
DcRef::DcRef(std::shared_ptr<Dc> dc) : m_dc(std::move(dc))
{
    if (m_dc && m_dc->surface) {
        m_lock = std::unique_lock<std::recursive_mutex>(m_dc->surface->Mutex());
        m_dc->ViewSurface();
    }
}

// For a caller that already holds the surface's mutex: the lock is taken over, not acquired again,
// and released with this reference.
DcRef::DcRef(std::shared_ptr<Dc> dc, std::adopt_lock_t) : m_dc(std::move(dc))
{
    if (m_dc && m_dc->surface) {
        m_lock = std::unique_lock<std::recursive_mutex>(m_dc->surface->Mutex(), std::adopt_lock);
        m_dc->ViewSurface();
    }
}

DcRef GetDc(HDC hdc) { return DcRef(FindDc(hdc)); }

// Resolves two DCs for one operation. A bad first handle returns false with both references
// untouched; a bad second one also returns false but still fills the first. A null handle is
// allowed and gives an empty reference.
bool GetDcPair(HDC first, HDC second, DcRef &firstRef, DcRef &secondRef)
{
    std::shared_ptr<Dc> a, b;
    if (first && !(a = FindDc(first))) return false;
    if (second) b = FindDc(second);
    const bool found = !second || b;
    WindowSurface *sa = a ? a->surface.get() : nullptr;
    WindowSurface *sb = b ? b->surface.get() : nullptr;
    if (sa && sb && sa != sb) {
        // Taking the mutexes one after the other could deadlock when one thread copies from A to B
        // and another from B to A; std::lock avoids that. With the same surface on both sides, the
        // recursive mutex is simply locked twice.
        std::lock(sa->Mutex(), sb->Mutex());
        firstRef = DcRef(std::move(a), std::adopt_lock);
        secondRef = DcRef(std::move(b), std::adopt_lock);
    } else {
        firstRef = DcRef(std::move(a));
        secondRef = DcRef(std::move(b));
    }
    return found;
}

HDC NewDc(std::shared_ptr<Dc> dc)
{
    HDC h = (HDC)AddHandle(dc);
    // The DC must know its own handle, because Unselect compares it with the bitmap's selectedIn
    // and Damaged passes it on.
    dc->handle = h;
    return h;
}

// A high byte of 1 marks a palette index: 0x01000009 yields entry 9, which is RGB(166, 202, 240)
// in the default palette. An index past the end gives black. Other values lose their high byte and
// are used as direct colours.
COLORREF ResolveColor(const Dc &dc, COLORREF c)
{
    if ((c >> 24) == 0x01) {
        WORD i = LOWORD(c);
        if (dc.st.pal && i < dc.st.pal->entries.size()) {
            const PALETTEENTRY &e = dc.st.pal->entries[i];
            return RGB(e.peRed, e.peGreen, e.peBlue);
        }
        return 0;
    }
    return c & 0x00FFFFFF;
}

// The preset size stands when there is no GUI application, no primary screen or an empty geometry,
// so later divisions and rectangles get positive numbers.
static void ScreenSize(int &w, int &h)
{
    w = 1920;
    h = 1080;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *s = app->primaryScreen()) {
            QRect g = s->geometry();
            if (g.width() > 0 && g.height() > 0) {
                w = g.width();
                h = g.height();
            }
        }
    }
}

void InitDisplayCaps(Dc &dc)
{
    dc.dpiX = dc.dpiY = 96;
    ScreenSize(dc.horzRes, dc.vertRes);
    dc.technology = DT_RASDISPLAY;
}

}  // namespace VnGdi

using namespace VnGdi;

namespace VnGdi {
HBITMAP DefaultBitmap();
bool IsDcBrush(HGDIOBJ h);
bool IsDcPen(HGDIOBJ h);
HDC NewDc(std::shared_ptr<Dc> dc);
void InitDisplayCaps(Dc &dc);
HDC CreatePrinterDC(LPCWSTR device, const DEVMODEW *dm, bool info);
void RecordSelect(Dc &dc, HGDIOBJ h, const ObjectPtr &obj);
void RecordSimple(Dc &dc, DWORD type, std::initializer_list<DWORD> values);
}  // namespace VnGdi

HGDIOBJ GetStockObject(int i)
{
    if (i < 0 || i > STOCK_LAST) return nullptr;
    return TheStock().h[i];
}

// The new DC takes resolution and size from the source but neither its state nor its bitmap; it
// starts on the one-pixel default. A null source means the display, while a bad handle fails.
HDC CreateCompatibleDC(HDC hdc)
{
    auto dc = std::make_shared<Dc>(DcKind::Memory);
    InitDisplayCaps(*dc);
    if (hdc) {
        auto ref = GetDc(hdc);
        if (!ref) return nullptr;
        dc->dpiX = ref->dpiX;
        dc->dpiY = ref->dpiY;
        dc->horzRes = ref->horzRes;
        dc->vertRes = ref->vertRes;
        if (ref->kind == DcKind::Printer) dc->technology = DT_RASPRINTER;
    }
    return NewDc(dc);
}

static HDC CreateDcCommon(LPCWSTR driver, LPCWSTR device, const DEVMODEW *dm, bool info)
{
    // The driver name counts only when no device is given, so "DISPLAY" with another device name
    // goes to the printer path. Case is ignored.
    bool display = (!device && driver && wcscasecmp(driver, L"DISPLAY") == 0) ||
                   (device && wcscasecmp(device, L"DISPLAY") == 0);
    if (display) {
        auto dc = std::make_shared<Dc>(info ? DcKind::Info : DcKind::Screen);
        InitDisplayCaps(*dc);
        return NewDc(dc);
    }
    if (!device) {
        SetBadParam();
        return nullptr;
    }
    return CreatePrinterDC(device, dm, info);
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW *dm)
{
    return CreateDcCommon(driver, device, dm, false);
}

HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW *dm)
{
    return CreateDcCommon(driver, device, dm, true);
}

// Clears the mark only if this DC set it, so a bitmap held by another DC stays claimed.
static void Unselect(Dc &dc)
{
    if (dc.st.bitmap && dc.st.bitmap->selectedIn == dc.handle) dc.st.bitmap->selectedIn = nullptr;
}

BOOL DeleteDC(HDC hdc)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    if (dc->kind == DcKind::WinMeta || dc->kind == DcKind::EnhMeta) {
        // A recording DC is ended by closing its metafile; deleting it throws the recording away.
        dc->rec.reset();
    }
    // AbortDoc takes the handle, so it has to run before RemoveHandle below.
    if (dc->job) AbortDoc(hdc);
    Unselect(*dc);
    // Bitmaps in saved states may also carry this DC's mark. Left in place, it would make
    // DeleteObject refuse them and SelectObject reject them for good.
    for (auto &s : dc->saved)
        if (s.bitmap && s.bitmap->selectedIn == hdc) s.bitmap->selectedIn = nullptr;
    if (dc->painter && dc->painter->isActive()) dc->painter->end();
    RemoveHandle(hdc);
    return TRUE;
}

// Copying the state also copies its shared pointers, so saved objects outlive the deletion of
// their handles. The result is the new depth, starting at 1, and is what RestoreDC accepts as a
// positive level; 0 means failure.
int SaveDC(HDC hdc)
{
    auto dc = GetDc(hdc);
    if (!dc) return 0;
    RecordSimple(*dc, EMR_SAVEDC, {});
    dc->saved.push_back(dc->st);
    return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int n)
{
    auto dc = GetDc(hdc);
    if (!dc) return FALSE;
    int count = (int)dc->saved.size();
    // Negative levels count back from the latest. With three saved states, -1 gives 3 + 1 - 1 = 3,
    // the newest, and -3 gives 1. Zero and levels beyond the stack are refused.
    int level = n < 0 ? count + 1 + n : n;
    if (level < 1 || level > count) return FALSE;
    // The record holds the relative form: level 1 of 3 is written as 1 - 3 - 1 = -3. It must be
    // computed from the count before the stack shrinks.
    RecordSimple(*dc, EMR_RESTOREDC, {(DWORD)(n < 0 ? n : n - count - 1)});
    std::shared_ptr<Bitmap> before = dc->st.bitmap;
    dc->st = dc->saved[level - 1];
    // The restored state and those saved after it are discarded, so a level can be restored only
    // once.
    dc->saved.resize(level - 1);
    // The bitmap mark follows the state: the one leaving is released, the one returning is claimed
    // again.
    if (before != dc->st.bitmap) {
        if (before && before->selectedIn == hdc) before->selectedIn = nullptr;
        if (dc->st.bitmap) dc->st.bitmap->selectedIn = hdc;
    }
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h)
{
    ObjectPtr o = LookupHandle(h);
    // Types above OBJ_COLORSPACE are internal to the table and are reported as bad handles.
    if (!o || o->type > OBJ_COLORSPACE) {
        SetBadHandle();
        return 0;
    }
    return o->type;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = GetDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->st.hPen;
    case OBJ_BRUSH: return dc->st.hBrush;
    case OBJ_FONT: return dc->st.hFont;
    case OBJ_PAL: return dc->st.hPal;
    case OBJ_BITMAP: return dc->st.hBitmap;
    default: return nullptr;
    }
}

// Replaces the handle and the shared pointer of the matching slot and returns the previous handle,
// which callers select back when done. Regions and bitmaps return early and so skip RecordSelect.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    auto dc = GetDc(hdc);
    if (!dc) return nullptr;
    ObjectPtr o = LookupHandle(h);
    if (!o) {
        SetBadHandle();
        return nullptr;
    }
    HGDIOBJ prev = nullptr;
    switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        prev = dc->st.hPen;
        dc->st.hPen = (HPEN)h;
        dc->st.pen = std::static_pointer_cast<Pen>(o);
        break;
    case OBJ_BRUSH:
        prev = dc->st.hBrush;
        dc->st.hBrush = (HBRUSH)h;
        dc->st.brush = std::static_pointer_cast<Brush>(o);
        break;
    case OBJ_FONT:
        prev = dc->st.hFont;
        dc->st.hFont = (HFONT)h;
        dc->st.font = std::static_pointer_cast<Font>(o);
        break;
    case OBJ_REGION: {
        // A region is copied into the clip, not held, so the result is the clip's complexity and
        // not a previous handle.
        int r = SelectClipRgn(hdc, (HRGN)h);
        return r == ERROR ? HGDI_ERROR : (HGDIOBJ)(INT_PTR)r;
    }
    case OBJ_BITMAP: {
        if (dc->kind != DcKind::Memory) return nullptr;
        auto bm = std::static_pointer_cast<Bitmap>(o);
        if (bm->selectedIn && bm->selectedIn != hdc && !bm->stock) return nullptr;  // one DC at a time
        prev = dc->st.hBitmap;
        Unselect(*dc);
        dc->st.hBitmap = (HBITMAP)h;
        dc->st.bitmap = bm;
        if (!bm->stock) bm->selectedIn = hdc;
        // The DC's depth follows its bitmap, so selecting a monochrome one makes it a 1-bit DC.
        dc->bitsPixel = bm->px.bpp;
        return prev;
    }
    default:
        SetBadHandle();
        return nullptr;
    }
    RecordSelect(*dc, h, o);
    return prev;
}

// Removes the handle only. A DC that has the pen, brush or font selected holds its own shared
// pointer and goes on drawing with it. DCs are refused here and need DeleteDC.
BOOL DeleteObject(HGDIOBJ h)
{
    ObjectPtr o = LookupHandle(h);
    if (!o) {
        SetBadHandle();
        return FALSE;
    }
    if (o->stock) return TRUE;
    switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
    case OBJ_BRUSH:
    case OBJ_FONT:
    case OBJ_REGION:
    case OBJ_PAL:
        break;
    case OBJ_BITMAP:
        // A bitmap still selected into a DC stays: it is the DC's surface.
        if (std::static_pointer_cast<Bitmap>(o)->selectedIn) return FALSE;
        break;
    default:
        SetBadHandle();
        return FALSE;
    }
    return RemoveHandle(h) ? TRUE : FALSE;
}

int GetObjectW(HANDLE h, int c, LPVOID pv)
{
    ObjectPtr o = LookupHandle(h);
    if (!o) {
        SetBadHandle();
        return 0;
    }
    // A null buffer asks for the size needed. Otherwise at most c bytes are copied, so a short
    // buffer receives a truncated structure and the shorter count.
    auto copy = [&](const void *src, int size) -> int {
        if (!pv) return size;
        int n = c < size ? c : size;
        if (n <= 0) return 0;
        std::memcpy(pv, src, (size_t)n);
        return n;
    };
    switch (o->type) {
    case OBJ_PEN: {
        auto p = std::static_pointer_cast<Pen>(o);
        if (!p->ext) {
            LOGPEN lp{(UINT)p->style, POINT{p->width, 0}, p->color};
            return copy(&lp, sizeof lp);
        }
        // The structure ends in a variable array: three style entries add 12 bytes to the offset
        // of elpStyleEntry. The buffer is never smaller than the declared struct, though only the
        // computed size is reported.
        size_t size = offsetof(EXTLOGPEN, elpStyleEntry) + sizeof(DWORD) * p->userStyle.size();
        std::vector<BYTE> buf(size < sizeof(EXTLOGPEN) ? sizeof(EXTLOGPEN) : size);
        auto *e = reinterpret_cast<EXTLOGPEN *>(buf.data());
        e->elpPenStyle = p->style;
        e->elpWidth = (DWORD)p->width;
        e->elpBrushStyle = p->brush.lbStyle;
        e->elpColor = p->color;
        e->elpHatch = p->brush.lbHatch;
        e->elpNumEntries = (DWORD)p->userStyle.size();
        for (size_t i = 0; i < p->userStyle.size(); ++i) e->elpStyleEntry[i] = p->userStyle[i];
        return copy(buf.data(), (int)size);
    }
    case OBJ_BRUSH: {
        auto b = std::static_pointer_cast<Brush>(o);
        LOGBRUSH lb{b->style, b->color, b->hatch};
        return copy(&lb, sizeof lb);
    }
    case OBJ_FONT: return copy(&std::static_pointer_cast<Font>(o)->lf, sizeof(LOGFONTW));
    case OBJ_PAL: {
        // For a palette the answer is just its entry count, in a WORD.
        WORD n = (WORD)std::static_pointer_cast<Palette>(o)->entries.size();
        return copy(&n, sizeof n);
    }
    case OBJ_BITMAP: {
        auto bm = std::static_pointer_cast<Bitmap>(o);
        DIBSECTION ds{};
        ds.dsBm.bmType = 0;
        ds.dsBm.bmWidth = bm->px.width;
        ds.dsBm.bmHeight = bm->px.height;
        ds.dsBm.bmPlanes = 1;
        ds.dsBm.bmBitsPixel = (WORD)bm->px.bpp;
        // Only a DIB section exposes its bits, and the full DIBSECTION goes out only if the buffer
        // can hold it; otherwise the BITMAP part does. A device bitmap 3 pixels wide at 24 bits
        // reports (72 + 15) / 16 * 2 = 10 bytes a row.
        if (bm->dibSection) {
            ds.dsBm.bmWidthBytes = bm->px.stride;
            ds.dsBm.bmBits = bm->px.bits;
            ds.dsBmih = bm->dibHeader;
            for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = bm->px.masks[i];
            if (pv && c >= (int)sizeof(DIBSECTION)) return copy(&ds, sizeof ds);
        } else {
            // Device bitmaps report rows rounded to 16 bits, as they were kept.
            ds.dsBm.bmWidthBytes = ((bm->px.width * bm->px.bpp + 15) / 16) * 2;
        }
        return copy(&ds.dsBm, sizeof(BITMAP));
    }
    default:
        SetBadHandle();
        return 0;
    }
}

BOOL GdiFlush() { return TRUE; }

// The old layout is returned and the new one recorded; GDI_ERROR signals a bad handle.
DWORD SetLayout(HDC hdc, DWORD l)
{
    auto dc = GetDc(hdc);
    if (!dc) return GDI_ERROR;
    DWORD old = dc->st.layout;
    dc->st.layout = l;
    RecordSimple(*dc, EMR_SETLAYOUT, {l});
    return old;
}

DWORD GetLayout(HDC hdc)
{
    auto dc = GetDc(hdc);
    return dc ? dc->st.layout : GDI_ERROR;
}

// An unknown index gives 0, the same as a bad handle, so callers can't tell the two apart by the
// value.
int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = GetDc(hdc);
    if (!dc) return 0;
    bool printer = dc->technology == DT_RASPRINTER;
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return dc->kind == DcKind::WinMeta ? DT_METAFILE : dc->technology;
    // Millimetres come from pixels and resolution: 1920 pixels at 96 per inch give 508.
    case HORZSIZE: return (int)std::lround(dc->horzRes * 25.4 / dc->dpiX);
    case VERTSIZE: return (int)std::lround(dc->vertRes * 25.4 / dc->dpiY);
    case HORZRES: return dc->horzRes;
    case VERTRES: return dc->vertRes;
    case DESKTOPHORZRES: return dc->horzRes;
    case DESKTOPVERTRES: return dc->vertRes;
    // Only a memory DC reports its bitmap's depth, so right after creation it says 1, from the
    // default bitmap.
    case BITSPIXEL: return dc->kind == DcKind::Memory && dc->st.bitmap ? dc->st.bitmap->px.bpp : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMMARKERS:
    case NUMFONTS: return 0;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0x1FF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return TC_OP_CHARACTER | TC_CR_ANY | TC_SA_DOUBLE | TC_SA_INTEGER | TC_SA_CONTIN | TC_IA_ABLE |
                          TC_UA_ABLE | TC_SO_ABLE | TC_RA_ABLE;
    case CLIPCAPS: return CLIP_TO_PATH;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                            RC_STRETCHDIB | (printer ? RC_BANDING : RC_FLOODFILL);
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return printer ? dc->physWidth : 0;
    case PHYSICALHEIGHT: return printer ? dc->physHeight : 0;
    case PHYSICALOFFSETX: return printer ? dc->physOffX : 0;
    case PHYSICALOFFSETY: return printer ? dc->physOffY : 0;
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case VREFRESH: return printer ? 0 : 60;
    case BLTALIGNMENT: return 0;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    case COLORMGMTCAPS: return 0;
    default: return 0;
    }
}
