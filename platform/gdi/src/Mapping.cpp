// Mapping modes, window and viewport, world transforms and the DC's
// simple attributes.
#include "GdiInternal.h"

#include <cmath>

namespace VnGdi {
// Keeps each DC's mapping state and simple drawing attributes in its DcState, and converts points
// between logical and device coordinates. Public calls go through WithDc, which turns the handle
// into a held DC and runs the body on it, or returns the call's failure value when there is none.
// Setters change the state of the DC itself even while it records, and the recorded ones also hand
// the values to RecordSimple or RecordXform. Extents can be set freely only in the isotropic and
// anisotropic modes, so the map mode comes first, just as advanced graphics mode comes before a
// world transform on a DC that does not record.
void RecordSimple(Dc &dc, DWORD type, std::initializer_list<DWORD> values);
void RecordXform(Dc &dc, DWORD type, const XFORM &x, DWORD mode);
}  // namespace VnGdi

using namespace VnGdi;

namespace {
// Extents of the fixed modes: logical units per millimetre-based device size,
// y growing upwards.
void FixedExtents(Dc &dc, int unitsPerInchTimes10)
{
    // HORZSIZE/VERTSIZE in mm, as the device reports them.
    int mmX = (int)std::lround(dc.horzRes * 25.4 / dc.dpiX);
    // With the default 1920 x 1080 pixels at 96 dpi this gives 508 x 286 mm, the height rounded
    // from 285.75.
    int mmY = (int)std::lround(dc.vertRes * 25.4 / dc.dpiY);
    // A device under half a millimetre would round to 0 and give a zero window extent, which
    // FixIsotropic divides by.
    if (mmX < 1) mmX = 1;
    if (mmY < 1) mmY = 1;
    // units per mm = unitsPerInch / 25.4
    double perMm = unitsPerInchTimes10 / 254.0;
    // The window extent is the device's size in logical units, the viewport extent its size in
    // pixels. For MM_LOMETRIC perMm is 10, so 508 x 286 mm becomes 5080 x 2860 units over 1920 x
    // -1080 pixels, and 100 units (10 mm) cover about 38 pixels.
    dc.st.wndExt = SIZE{(LONG)std::lround(mmX * perMm), (LONG)std::lround(mmY * perMm)};
    // The negative height is what makes y grow upwards.
    dc.st.vpExt = SIZE{dc.horzRes, -dc.vertRes};
}

// Resets both extents to those of the mode and leaves the origins alone. MM_ANISOTROPIC has no
// case, as it has no extents of its own.
void SetModeExtents(Dc &dc, int mode)
{
    switch (mode) {
    case MM_TEXT: dc.st.wndExt = SIZE{1, 1}; dc.st.vpExt = SIZE{1, 1}; break;
    case MM_LOMETRIC: FixedExtents(dc, 2540); break;      // .1 mm
    case MM_HIMETRIC: FixedExtents(dc, 25400); break;     // .01 mm
    case MM_LOENGLISH: FixedExtents(dc, 1000); break;     // .01 in
    case MM_HIENGLISH: FixedExtents(dc, 10000); break;    // .001 in
    case MM_TWIPS: FixedExtents(dc, 14400); break;        // 1/1440 in
    case MM_ISOTROPIC: FixedExtents(dc, 2540); break;     // starts as MM_LOMETRIC
    default: break;
    }
}

// Isotropic mode keeps one scale: the viewport extent on the axis with the
// larger scale shrinks to match the other.
void FixIsotropic(Dc &dc)
{
    // Runs after every change of an extent, so other modes must pass through untouched.
    if (dc.st.mapMode != MM_ISOTROPIC) return;
    SIZE &w = dc.st.wndExt;
    SIZE &v = dc.st.vpExt;
    // Scales are pixels per logical unit without their sign. A window of 1000 x 1000 with a
    // viewport of 400 x -200 has scales 0.4 and 0.2, so the viewport width drops to 200 and both
    // become 0.2. The window extents are divisors here and must not be 0; SetExt and ScaleExt
    // refuse such values beforehand.
    double sx = std::fabs((double)v.cx / w.cx);
    double sy = std::fabs((double)v.cy / w.cy);
    if (sx < sy) {
        double cy = (double)v.cx * w.cy / w.cx;
        // Only the size comes from the other axis; the axis keeps its own direction, so a flipped
        // y stays flipped.
        v.cy = (LONG)std::lround(std::fabs(cy)) * (v.cy < 0 ? -1 : 1);
    } else if (sy < sx) {
        double cx = (double)v.cy * w.cx / w.cy;
        v.cx = (LONG)std::lround(std::fabs(cx)) * (v.cx < 0 ? -1 : 1);
    }
    // Rounding can take the reduced axis to 0, which would flatten the mapping: a 1000 x 1 window
    // with a 1 x 1 viewport gives a height of 0.001, which ends up as 1.
    if (v.cx == 0) v.cx = v.cx < 0 ? -1 : 1;
    if (v.cy == 0) v.cy = 1;
}

template <typename T, typename F> T WithDc(HDC hdc, T fail, F f)
{
    // The DcRef lives until the body has returned, so a window surface stays locked for the whole
    // call.
    auto dc = GetDc(hdc);
    if (!dc) return fail;
    return f(*dc);
}
}  // namespace

int SetMapMode(HDC hdc, int mode)
{
    return WithDc(hdc, 0, [&](Dc &dc) {
        // 0 is no mapping mode, so callers can tell a refusal from the previous mode.
        if (mode < MM_MIN || mode > MM_MAX) return 0;
        int old = dc.st.mapMode;
        // Recorded before the early return below, so a metafile also gets the calls that change
        // nothing.
        RecordSimple(dc, EMR_SETMAPMODE, {(DWORD)mode});
        // Selecting the isotropic mode again is not a no-op: it puts its starting extents back.
        if (mode == old && mode != MM_ISOTROPIC) return old;
        dc.st.mapMode = mode;
        // Anisotropic mode inherits the extents of the mode it replaces. Coming from MM_LOMETRIC,
        // y still grows upwards until new extents are set.
        if (mode != MM_ANISOTROPIC) SetModeExtents(dc, mode);
        return old;
    });
}

int GetMapMode(HDC hdc) { return WithDc(hdc, 0, [](Dc &dc) { return dc.st.mapMode; }); }

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        if (old) *old = dc.st.wndOrg;
        dc.st.wndOrg = POINT{x, y};
        // The casts keep the bit pattern of negative values: -5 is recorded as 0xFFFFFFFB.
        RecordSimple(dc, EMR_SETWINDOWORGEX, {(DWORD)x, (DWORD)y});
        return TRUE;
    });
}

BOOL GetWindowOrgEx(HDC hdc, LPPOINT p)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (p) *p = dc.st.wndOrg; return TRUE; });
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        if (old) *old = dc.st.vpOrg;
        dc.st.vpOrg = POINT{x, y};
        RecordSimple(dc, EMR_SETVIEWPORTORGEX, {(DWORD)x, (DWORD)y});
        return TRUE;
    });
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT p)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (p) *p = dc.st.vpOrg; return TRUE; });
}

BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        if (old) *old = dc.st.wndOrg;
        dc.st.wndOrg.x += x;
        dc.st.wndOrg.y += y;
        // The record holds the resulting origin rather than the offset, so it is the same kind
        // SetWindowOrgEx writes.
        RecordSimple(dc, EMR_SETWINDOWORGEX, {(DWORD)dc.st.wndOrg.x, (DWORD)dc.st.wndOrg.y});
        return TRUE;
    });
}

BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        if (old) *old = dc.st.vpOrg;
        dc.st.vpOrg.x += x;
        dc.st.vpOrg.y += y;
        RecordSimple(dc, EMR_SETVIEWPORTORGEX, {(DWORD)dc.st.vpOrg.x, (DWORD)dc.st.vpOrg.y});
        return TRUE;
    });
}

static BOOL SetExt(HDC hdc, int x, int y, LPSIZE old, bool viewport)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        SIZE &ext = viewport ? dc.st.vpExt : dc.st.wndExt;
        // The old extent is reported even when the call then changes nothing or fails.
        if (old) *old = ext;
        if (dc.st.mapMode != MM_ISOTROPIC && dc.st.mapMode != MM_ANISOTROPIC) return TRUE;  // fixed modes ignore it
        // Tested after the mode, so in a fixed mode even a zero extent returns TRUE.
        if (x == 0 || y == 0) return FALSE;
        ext = SIZE{x, y};
        // This may change the viewport even when the window extent was set. As it shrinks the
        // viewport and does not restore it later, isotropic callers should set the window extent
        // before the viewport extent. The record below carries the values as passed, not the
        // adjusted ones.
        FixIsotropic(dc);
        RecordSimple(dc, viewport ? EMR_SETVIEWPORTEXTEX : EMR_SETWINDOWEXTEX, {(DWORD)x, (DWORD)y});
        return TRUE;
    });
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) { return SetExt(hdc, x, y, old, false); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) { return SetExt(hdc, x, y, old, true); }

BOOL GetWindowExtEx(HDC hdc, LPSIZE s)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (s) *s = dc.st.wndExt; return TRUE; });
}

BOOL GetViewportExtEx(HDC hdc, LPSIZE s)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (s) *s = dc.st.vpExt; return TRUE; });
}

static BOOL ScaleExt(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old, bool viewport)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        SIZE &ext = viewport ? dc.st.vpExt : dc.st.wndExt;
        if (old) *old = ext;
        if (dc.st.mapMode != MM_ISOTROPIC && dc.st.mapMode != MM_ANISOTROPIC) return TRUE;
        if (xd == 0 || yd == 0) return FALSE;
        // The product is taken in 64 bits, since 40000 * 100000 already exceeds a LONG. The
        // division drops the fraction: 5 scaled by 1/2 gives 2.
        LONG cx = (LONG)((int64_t)ext.cx * xn / xd);
        LONG cy = (LONG)((int64_t)ext.cy * yn / yd);
        // An extent of 1 scaled by 1/2 would become 0; the call fails and the old extent stays.
        if (cx == 0 || cy == 0) return FALSE;
        ext = SIZE{cx, cy};
        FixIsotropic(dc);
        // The record carries the fractions, not the extent they led to.
        RecordSimple(dc, viewport ? EMR_SCALEVIEWPORTEXTEX : EMR_SCALEWINDOWEXTEX,
                     {(DWORD)xn, (DWORD)xd, (DWORD)yn, (DWORD)yd});
        return TRUE;
    });
}

BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old)
{
    return ScaleExt(hdc, xn, xd, yn, yd, old, false);
}

BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old)
{
    return ScaleExt(hdc, xn, xd, yn, yd, old, true);
}

int SetGraphicsMode(HDC hdc, int mode)
{
    return WithDc(hdc, 0, [&](Dc &dc) {
        if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
        int old = dc.st.graphicsMode;
        // Leaving advanced mode needs an identity world transform.
        if (mode == GM_COMPATIBLE && old == GM_ADVANCED) {
            const XFORM &w = dc.st.world;
            // The mode stays advanced on this failure; ModifyWorldTransform with MWT_IDENTITY
            // clears the way. The comparison is exact, so a nearly identity matrix is refused too.
            if (w.eM11 != 1 || w.eM12 != 0 || w.eM21 != 0 || w.eM22 != 1 || w.eDx != 0 || w.eDy != 0) return 0;
        }
        dc.st.graphicsMode = mode;
        return old;
    });
}

int GetGraphicsMode(HDC hdc) { return WithDc(hdc, 0, [](Dc &dc) { return dc.st.graphicsMode; }); }

// Tests the determinant, computed in double. Scales of 0.001 on both axes give 1e-6 and pass,
// scales of 1e-7 give 1e-14 and fail, and so does a NaN, because its comparison is false.
static bool Invertible(const XFORM &x) { return std::fabs((double)x.eM11 * x.eM22 - (double)x.eM12 * x.eM21) > 1e-12; }

BOOL SetWorldTransform(HDC hdc, const XFORM *x)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        // Recording DCs take transforms in any mode: playback is always advanced.
        bool recording = dc.rec != nullptr;
        // The null test must come first, as Invertible reads through the pointer.
        if (!x || (!recording && dc.st.graphicsMode != GM_ADVANCED) || !Invertible(*x)) return FALSE;
        dc.st.world = *x;
        RecordXform(dc, EMR_SETWORLDTRANSFORM, *x, 0);
        return TRUE;
    });
}

BOOL GetWorldTransform(HDC hdc, LPXFORM x)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (!x) return FALSE; *x = dc.st.world; return TRUE; });
}

BOOL CombineTransform(LPXFORM out, const XFORM *a, const XFORM *b)
{
    if (!out || !a || !b) return FALSE;
    // Built in a local, so `out` may be the same matrix as `a` or `b`. The result applies `a`
    // first, then `b`: doubling followed by a shift of 10 takes x = 3 to 16, while the opposite
    // order takes it to 26.
    XFORM r;
    r.eM11 = a->eM11 * b->eM11 + a->eM12 * b->eM21;
    r.eM12 = a->eM11 * b->eM12 + a->eM12 * b->eM22;
    r.eM21 = a->eM21 * b->eM11 + a->eM22 * b->eM21;
    r.eM22 = a->eM21 * b->eM12 + a->eM22 * b->eM22;
    // The shift of `a` passes through the matrix of `b` before the shift of `b` is added.
    r.eDx = a->eDx * b->eM11 + a->eDy * b->eM21 + b->eDx;
    r.eDy = a->eDx * b->eM12 + a->eDy * b->eM22 + b->eDy;
    *out = r;
    return TRUE;
}

BOOL ModifyWorldTransform(HDC hdc, const XFORM *x, DWORD mode)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        bool recording = dc.rec != nullptr;
        if (!recording && dc.st.graphicsMode != GM_ADVANCED) return FALSE;
        XFORM r;
        switch (mode) {
        case MWT_IDENTITY: r = XFORM{1, 0, 0, 1, 0, 0}; break;
        // Left multiplication applies the new transform before the current one, right
        // multiplication after it.
        case MWT_LEFTMULTIPLY: if (!x) return FALSE; CombineTransform(&r, x, &dc.st.world); break;
        case MWT_RIGHTMULTIPLY: if (!x) return FALSE; CombineTransform(&r, &dc.st.world, x); break;
        default: return FALSE;
        }
        // Checked on the combined result before it is stored, so a refused call leaves the world
        // transform as it was.
        if (!Invertible(r)) return FALSE;
        dc.st.world = r;
        // MWT_IDENTITY may come with a null matrix, but the record still needs one. Otherwise the
        // caller's matrix is recorded together with the mode, not the product.
        XFORM rec = x ? *x : XFORM{1, 0, 0, 1, 0, 0};
        RecordXform(dc, EMR_MODIFYWORLDTRANSFORM, rec, mode);
        return TRUE;
    });
}

BOOL LPtoDP(HDC hdc, LPPOINT pts, int n)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        if (!pts || n < 0) return FALSE;
        // LogicalToDevice ends with the playback placement `base`; multiplying by its inverse
        // takes that off again, so callers see world and page mapping only.
        QTransform t = dc.LogicalToDevice() * dc.base.inverted();
        for (int i = 0; i < n; ++i) {
            QPointF p = t.map(QPointF(pts[i].x, pts[i].y));
            // Rounds to the nearest pixel and keeps the result within kCoordLimit.
            pts[i].x = DeviceInt(p.x());
            pts[i].y = DeviceInt(p.y());
        }
        return TRUE;
    });
}

BOOL DPtoLP(HDC hdc, LPPOINT pts, int n)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        if (!pts || n < 0) return FALSE;
        bool ok = true;
        // Inverts the same mapping LPtoDP uses. When it has no inverse the call fails before
        // touching a point.
        QTransform t = (dc.LogicalToDevice() * dc.base.inverted()).inverted(&ok);
        if (!ok) return FALSE;
        for (int i = 0; i < n; ++i) {
            QPointF p = t.map(QPointF(pts[i].x, pts[i].y));
            // Rounding both ways means a round trip need not return the same point: at two units
            // per pixel, 3 becomes 1.5, then pixel 2, then 4.
            pts[i].x = DeviceInt(p.x());
            pts[i].y = DeviceInt(p.y());
        }
        return TRUE;
    });
}

BOOL GetDCOrgEx(HDC hdc, LPPOINT p)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (p) *p = dc.org; return TRUE; });
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        if (old) *old = dc.st.brushOrg;
        dc.st.brushOrg = POINT{x, y};
        RecordSimple(dc, EMR_SETBRUSHORGEX, {(DWORD)x, (DWORD)y});
        return TRUE;
    });
}

BOOL GetBrushOrgEx(HDC hdc, LPPOINT p)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (p) *p = dc.st.brushOrg; return TRUE; });
}

// ---- attributes ---------------------------------------------------------------------------
#define VN_ATTR(Set, GetF, field, T, fail, emr, check)                                   \
    T Set(HDC hdc, T v)                                                                  \
    {                                                                                    \
        return WithDc(hdc, (T)(fail), [&](Dc &dc) -> T {                                 \
            if (!(check)) return (T)(fail);                                              \
            T old = (T)dc.st.field;                                                      \
            dc.st.field = v;                                                             \
            if (emr) RecordSimple(dc, emr, {(DWORD)v});                                  \
            return old;                                                                  \
        });                                                                              \
    }                                                                                    \
    T GetF(HDC hdc) { return WithDc(hdc, (T)(fail), [](Dc &dc) { return (T)dc.st.field; }); }

// Each use of the macro makes a setter and getter for one DcState field. A value that fails the
// check returns the failure value and leaves the field alone, so SetROP2 with 0 returns 0 and
// changes nothing. Where the record type is 0, as for the character extra and the two DC colours,
// the change is not recorded. Colours are stored as given, without being resolved against a
// palette.
VN_ATTR(SetBkColor, GetBkColor, bkColor, COLORREF, CLR_INVALID, EMR_SETBKCOLOR, true)
VN_ATTR(SetTextColor, GetTextColor, textColor, COLORREF, CLR_INVALID, EMR_SETTEXTCOLOR, true)
VN_ATTR(SetBkMode, GetBkMode, bkMode, int, 0, EMR_SETBKMODE, (v == TRANSPARENT || v == OPAQUE))
VN_ATTR(SetROP2, GetROP2, rop2, int, 0, EMR_SETROP2, (v >= 1 && v <= R2_LAST))
VN_ATTR(SetPolyFillMode, GetPolyFillMode, polyFillMode, int, 0, EMR_SETPOLYFILLMODE,
        (v == ALTERNATE || v == WINDING))
VN_ATTR(SetStretchBltMode, GetStretchBltMode, stretchMode, int, 0, EMR_SETSTRETCHBLTMODE, (v >= 1 && v <= 4))
VN_ATTR(SetArcDirection, GetArcDirection, arcDirection, int, 0, EMR_SETARCDIRECTION,
        (v == AD_CLOCKWISE || v == AD_COUNTERCLOCKWISE))
VN_ATTR(SetTextAlign, GetTextAlign, textAlign, UINT, GDI_ERROR, EMR_SETTEXTALIGN, true)
VN_ATTR(SetTextCharacterExtra, GetTextCharacterExtra, charExtra, int, 0x80000000, 0, true)
VN_ATTR(SetDCBrushColor, GetDCBrushColor, dcBrushColor, COLORREF, CLR_INVALID, 0, true)
VN_ATTR(SetDCPenColor, GetDCPenColor, dcPenColor, COLORREF, CLR_INVALID, 0, true)

DWORD SetMapperFlags(HDC hdc, DWORD flags)
{
    return WithDc(hdc, (DWORD)GDI_ERROR, [&](Dc &dc) {
        DWORD old = dc.st.mapperFlags;
        dc.st.mapperFlags = flags;
        RecordSimple(dc, EMR_SETMAPPERFLAGS, {flags});
        return old;
    });
}

BOOL SetTextJustification(HDC hdc, int extra, int count)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        // Only stored in the DC: unlike most setters here, it writes no record and does not report
        // the old values.
        dc.st.justifyExtra = extra;
        dc.st.justifyCount = count;
        return TRUE;
    });
}

BOOL SetMiterLimit(HDC hdc, FLOAT limit, PFLOAT old)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) {
        // Reported before the check, so a caller learns the current limit even when the new one is
        // refused.
        if (old) *old = dc.st.miterLimit;
        if (limit < 1.0f) return FALSE;
        dc.st.miterLimit = limit;
        DWORD bits;
        // The record wants the float's bits, not its value: 10.0 goes in as 0x41200000, where a
        // cast would give 10.
        std::memcpy(&bits, &limit, 4);
        RecordSimple(dc, EMR_SETMITERLIMIT, {bits});
        return TRUE;
    });
}

BOOL GetMiterLimit(HDC hdc, PFLOAT p)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (p) *p = dc.st.miterLimit; return TRUE; });
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT p)
{
    return WithDc(hdc, FALSE, [&](Dc &dc) { if (p) *p = dc.st.curPos; return TRUE; });
}
