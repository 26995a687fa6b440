// CGdiObject and its kinds, CDC, and the per-thread maps behind FromHandle.
#include "afxgdi.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>

// Ties GDI handles to C++ objects and finds the object for a handle again. Each thread keeps
// permanent maps, filled by Attach and emptied by Detach, and temporary ones, filled by FromHandle
// for handles that nobody attached. Attached objects delete their handle when destroyed, while
// temporary wrappers must lose theirs first, which the DeleteTempMap functions see to. Selecting
// into a CDC returns the previous object through FromHandle, so that pointer may be a temporary
// wrapper that lasts only until the next DeleteTempMap. The remaining CDC code converts sizes and
// draws with plain GDI calls.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {
// Objects that own their handle, and wrappers made for handles met in passing.
struct GdiMaps {
    std::unordered_map<HGDIOBJ, CGdiObject *> permanent;
    // The map owns these, so clearing it ends the pointers FromHandle gave out for them.
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> temporary;
};
struct DcMaps {
    std::unordered_map<HDC, CDC *> permanent;
    std::unordered_map<HDC, std::unique_ptr<CDC>> temporary;
};
// A handle attached on one thread is unknown to FromHandle on another, which makes a temporary
// wrapper there.
thread_local GdiMaps t_gdi;
thread_local DcMaps t_dc;
}  // namespace

// ---- CGdiObject ------------------------------------------------------------------------------
CGdiObject::~CGdiObject() { DeleteObject(); }

// The permanent map is asked first, so an attached handle gives back the caller's own object. An
// unknown handle gets a new wrapper, and asking again before the next clean-up returns the same
// pointer. Null gives null.
CGdiObject *PASCAL CGdiObject::FromHandle(HGDIOBJ h)
{
    if (!h) return nullptr;
    auto p = t_gdi.permanent.find(h);
    if (p != t_gdi.permanent.end()) return p->second;
    auto t = t_gdi.temporary.find(h);
    if (t != t_gdi.temporary.end()) return t->second.get();
    std::unique_ptr<CGdiObject> obj;
    // The class follows the handle's type because the SelectObject overloads static_cast the
    // result to CPen, CBrush and so on.
    switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: obj = std::make_unique<CPen>(); break;
    case OBJ_BRUSH: obj = std::make_unique<CBrush>(); break;
    case OBJ_FONT: obj = std::make_unique<CFont>(); break;
    case OBJ_BITMAP: obj = std::make_unique<CBitmap>(); break;
    case OBJ_PAL: obj = std::make_unique<CPalette>(); break;
    case OBJ_REGION: obj = std::make_unique<CRgn>(); break;
    default: obj = std::make_unique<CGdiObject>(); break;
    }
    // Set directly, since Attach would enter the wrapper in the permanent map.
    obj->m_hObject = h;
    CGdiObject *raw = obj.get();
    t_gdi.temporary.emplace(h, std::move(obj));
    return raw;
}

void PASCAL CGdiObject::DeleteTempMap()
{
    // Wrappers do not own their handles.
    for (auto &e : t_gdi.temporary) e.second->m_hObject = nullptr;
    t_gdi.temporary.clear();
}

// A handle held before is detached, not deleted, so it stays alive and is the caller's to free. If
// the new handle is already attached to another object, this one takes over its map entry.
BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h) return FALSE;
    if (m_hObject) Detach();
    m_hObject = h;
    t_gdi.permanent[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h) {
        auto p = t_gdi.permanent.find(h);
        // Another object may since have attached the same handle; its entry is left in place.
        if (p != t_gdi.permanent.end() && p->second == this) t_gdi.permanent.erase(p);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject) return FALSE;
    // Detach runs first, so the map has dropped the entry before the handle dies and its value can
    // be used again.
    return ::DeleteObject(Detach());
}

CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
CPen::CPen(int style, int width, const LOGBRUSH *lb, int n, const DWORD *s) { CreatePen(style, width, lb, n, s); }
CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush::CBrush(int index, COLORREF color) { CreateHatchBrush(index, color); }
CBrush::CBrush(CBitmap *bm) { CreatePatternBrush(bm); }
BOOL CBrush::CreatePatternBrush(CBitmap *bm) { return bm && Attach(::CreatePatternBrush((HBITMAP)bm->m_hObject)); }

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC *dc)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (face) wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT *in, CDC *dc)
{
    LOGFONT lf = *in;
    HDC hdc = dc ? dc->m_hAttribDC : ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    // Tenths of a point to device units, then to logical ones.
    int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    // A point is 1/72 inch, so tenths of one divide by 720, with 360 added to round. At 96 dpi a
    // size of 120 gives (11520 + 360) / 720 = 16 pixels.
    POINT pt{0, (LONG)(((int64_t)lf.lfHeight * dpi + 360) / 720)};
    POINT org{0, 0};
    ::DPtoLP(hdc, &pt, 1);
    ::DPtoLP(hdc, &org, 1);
    // Subtracting the mapped origin leaves a pure length. The negative sign asks for character
    // height rather than cell height.
    lf.lfHeight = -std::abs(pt.y - org.y);
    if (!dc) ::DeleteDC(hdc);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC *dc, int w, int h) { return Attach(::CreateCompatibleBitmap(dc->m_hDC, w, h)); }
BOOL CBitmap::CreateDiscardableBitmap(CDC *dc, int w, int h) { return Attach(::CreateDiscardableBitmap(dc->m_hDC, w, h)); }
BOOL CPalette::CreateHalftonePalette(CDC *dc) { return Attach(::CreateHalftonePalette(dc ? dc->m_hDC : nullptr)); }
BOOL CRgn::CreateFromPath(CDC *dc) { return dc && Attach(::PathToRegion(dc->m_hDC)); }

// ---- CDC --------------------------------------------------------------------------------------
CDC::~CDC()
{
    if (m_hDC) ::DeleteDC(Detach());
}

CDC *PASCAL CDC::FromHandle(HDC h)
{
    if (!h) return nullptr;
    auto p = t_dc.permanent.find(h);
    if (p != t_dc.permanent.end()) return p->second;
    auto t = t_dc.temporary.find(h);
    if (t != t_dc.temporary.end()) return t->second.get();
    auto dc = std::make_unique<CDC>();
    dc->m_hDC = dc->m_hAttribDC = h;
    CDC *raw = dc.get();
    t_dc.temporary.emplace(h, std::move(dc));
    return raw;
}

void PASCAL CDC::DeleteTempMap()
{
    // Cleared before the wrappers are destroyed, or ~CDC would delete DCs they do not own.
    for (auto &e : t_dc.temporary) e.second->m_hDC = e.second->m_hAttribDC = nullptr;
    t_dc.temporary.clear();
}

BOOL CDC::Attach(HDC h)
{
    if (!h) return FALSE;
    m_hDC = m_hAttribDC = h;
    t_dc.permanent[h] = this;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h) {
        auto p = t_dc.permanent.find(h);
        if (p != t_dc.permanent.end() && p->second == this) t_dc.permanent.erase(p);
    }
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC) return FALSE;
    return ::DeleteDC(Detach());
}

CGdiObject *CDC::SelectStockObject(int index)
{
    HGDIOBJ h = ::GetStockObject(index);
    return h ? CGdiObject::FromHandle(::SelectObject(m_hDC, h)) : nullptr;
}

CPen *CDC::SelectObject(CPen *p) { return static_cast<CPen *>(CGdiObject::FromHandle(::SelectObject(m_hDC, p ? p->m_hObject : nullptr))); }
CBrush *CDC::SelectObject(CBrush *p) { return static_cast<CBrush *>(CGdiObject::FromHandle(::SelectObject(m_hDC, p ? p->m_hObject : nullptr))); }
CFont *CDC::SelectObject(CFont *p) { return static_cast<CFont *>(CGdiObject::FromHandle(::SelectObject(m_hDC, p ? p->m_hObject : nullptr))); }
CBitmap *CDC::SelectObject(CBitmap *p) { return static_cast<CBitmap *>(CGdiObject::FromHandle(::SelectObject(m_hDC, p ? p->m_hObject : nullptr))); }
CGdiObject *CDC::SelectObject(CGdiObject *p) { return CGdiObject::FromHandle(::SelectObject(m_hDC, p ? p->m_hObject : nullptr)); }

CBrush *PASCAL CDC::GetHalftoneBrush()
{
    // Built on first use and kept for the life of the process.
    static CBrush *brush = [] {
        WORD bits[8];
        // Rows alternate between 0x5555 and 0xAAAA, which makes a one-pixel checkerboard; each
        // 8-pixel row takes one WORD.
        for (int i = 0; i < 8; ++i) bits[i] = WORD(0x5555 << (i & 1));
        HBITMAP bm = ::CreateBitmap(8, 8, 1, 1, bits);
        auto *b = new CBrush;
        b->Attach(::CreatePatternBrush(bm));
        ::DeleteObject(bm);
        return b;
    }();
    return brush;
}

void CDC::DPtoLP(LPSIZE s) const
{
    // A size has no position, so it is mapped as the distance between two mapped points, and the
    // window and viewport origins cancel out. An axis that the mapping flips gives a negative
    // size.
    POINT p[2] = {{0, 0}, {s->cx, s->cy}};
    ::DPtoLP(m_hAttribDC, p, 2);
    s->cx = p[1].x - p[0].x;
    s->cy = p[1].y - p[0].y;
}

void CDC::LPtoDP(LPSIZE s) const
{
    POINT p[2] = {{0, 0}, {s->cx, s->cy}};
    ::LPtoDP(m_hAttribDC, p, 2);
    s->cx = p[1].x - p[0].x;
    s->cy = p[1].y - p[0].y;
}

// .01 mm against device pixels, by the device's resolution.
void CDC::DPtoHIMETRIC(LPSIZE s) const
{
    int dx = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSX), dy = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSY);
    // An inch is 2540 units, so at 96 dpi one pixel gives 26. A resolution of zero is taken as 96.
    s->cx = (LONG)((int64_t)s->cx * 2540 / (dx ? dx : 96));
    s->cy = (LONG)((int64_t)s->cy * 2540 / (dy ? dy : 96));
}

void CDC::HIMETRICtoDP(LPSIZE s) const
{
    int dx = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSX), dy = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSY);
    // Half the divisor is added so that a pixel survives the round trip: 26 units at 96 dpi give
    // (2496 + 1270) / 2540 = 1, where plain division would give 0.
    s->cx = (LONG)(((int64_t)s->cx * (dx ? dx : 96) + 1270) / 2540);
    s->cy = (LONG)(((int64_t)s->cy * (dy ? dy : 96) + 1270) / 2540);
}

void CDC::LPtoHIMETRIC(LPSIZE s) const
{
    LPtoDP(s);
    DPtoHIMETRIC(s);
}

void CDC::HIMETRICtoLP(LPSIZE s) const
{
    HIMETRICtoDP(s);
    DPtoLP(s);
}

void CDC::FillSolidRect(LPCRECT rc, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rc, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT rc, COLORREF tl, COLORREF br)
{
    Draw3dRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, tl, br);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
    // The top and left strips stop one pixel short, leaving the top-right and bottom-left corners
    // to the other colour.
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    // A width of -1 runs from x + cx back to x + cx - 1, which puts the strip just inside the
    // right edge.
    FillSolidRect(x + cx, y, -1, cy, br);
    FillSolidRect(x, y + cy, cx, -1, br);
}

// PATINVERT applied twice restores the pixels, so a frame is erased by drawing it again. Pass null
// for last on the first call, and afterwards the rectangle, size and brush of the previous call.
void CDC::DrawDragRect(LPCRECT rc, SIZE size, LPCRECT last, SIZE sizeLast, CBrush *brush, CBrush *brushLast)
{
    // The frame of a rectangle: the rectangle less its inside.
    auto frame = [](CRgn &rgn, LPCRECT r, SIZE s) {
        CRgn inner;
        rgn.CreateRectRgnIndirect(r);
        RECT in{r->left + s.cx, r->top + s.cy, r->right - s.cx, r->bottom - s.cy};
        inner.CreateRectRgnIndirect(&in);
        rgn.CombineRgn(&rgn, &inner, RGN_XOR);
    };
    if (!brush) brush = GetHalftoneBrush();
    if (!brushLast) brushLast = brush;
    CRgn rgnNew, rgnLast, rgnUpdate;
    frame(rgnNew, rc, size);
    CBrush *old = nullptr;
    if (last) {
        frame(rgnLast, last, sizeLast);
        rgnUpdate.CreateRectRgn(0, 0, 0, 0);
        if (brush->m_hObject == brushLast->m_hObject) {
            // Only what changed is inverted: unchanged parts stay as drawn.
            rgnUpdate.CombineRgn(&rgnLast, &rgnNew, RGN_XOR);
            SelectClipRgn(&rgnUpdate);
            CRect box;
            GetClipBox(&box);
            old = SelectObject(brush);
            PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
        } else {
            // Different brushes cannot share one pass: the last frame is erased whole with its own
            // brush, then the new one is drawn below.
            SelectClipRgn(&rgnLast);
            CRect box;
            GetClipBox(&box);
            old = SelectObject(brushLast);
            PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
        }
    }
    if (!last || brush->m_hObject != brushLast->m_hObject) {
        SelectClipRgn(&rgnNew);
        CRect box;
        GetClipBox(&box);
        CBrush *prev = SelectObject(brush);
        // After an erase, prev is brushLast, so the caller's brush saved earlier must be kept.
        if (!old) old = prev;
        PatBlt(box.left, box.top, box.Width(), box.Height(), PATINVERT);
    }
    // Removes the clip altogether; a region the caller had selected is not put back.
    SelectClipRgn(nullptr);
    if (old) SelectObject(old);
}

BOOL CDC::TextOut(int x, int y, const CString &s) { return TextOut(x, y, (LPCTSTR)s, s.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT rc, const CString &s, LPINT dx)
{
    return ExtTextOut(x, y, opts, rc, (LPCTSTR)s, (UINT)s.GetLength(), dx);
}
int CDC::DrawText(const CString &s, LPRECT rc, UINT fmt) { return DrawText((LPCTSTR)s, s.GetLength(), rc, fmt); }
CSize CDC::GetTextExtent(const CString &s) const { return GetTextExtent((LPCTSTR)s, s.GetLength()); }
CSize CDC::GetOutputTextExtent(const CString &s) const { return GetOutputTextExtent((LPCTSTR)s, s.GetLength()); }

int CDC::GetTextFace(CString &s) const
{
    wchar_t buf[LF_FACESIZE * 2] = {};
    int n = ::GetTextFaceW(m_hAttribDC, LF_FACESIZE * 2, buf);
    s = buf;
    return n;
}

int CDC::StartDoc(LPCTSTR name)
{
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = name;
    return ::StartDocW(m_hDC, &di);
}

