// The window system's drawing helpers: system colours and metrics, rectangle
// fills and frames, edges, frame controls, formatted text, icons and images
// loaded from files.
#include "GdiInternal.h"

#include <errhandlingapi.h>
#include <winerror.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

namespace VnGdi {
HDC NewDc(std::shared_ptr<Dc> dc);
void InitDisplayCaps(Dc &dc);
}  // namespace VnGdi

using namespace VnGdi;

// ---- system colours ---------------------------------------------------------------------------
// The classic palette. The window layer, above this one, draws its frames
// and controls in these colours too.
namespace {
// Entries stand in the order of the COLOR_ indexes, since GetSysColor uses the index as a
// subscript: COLOR_WINDOW is 5, the sixth entry, white. Inserting or moving one shifts the colours
// after it.
constexpr COLORREF kSysColors[] = {
    RGB(0xC8, 0xC8, 0xC8), RGB(0x3A, 0x6E, 0xA5), RGB(0x0A, 0x24, 0x6A), RGB(0x80, 0x80, 0x80),
    RGB(0xD4, 0xD0, 0xC8), RGB(0xFF, 0xFF, 0xFF), RGB(0x00, 0x00, 0x00), RGB(0x00, 0x00, 0x00),
    RGB(0x00, 0x00, 0x00), RGB(0xFF, 0xFF, 0xFF), RGB(0xD4, 0xD0, 0xC8), RGB(0xD4, 0xD0, 0xC8),
    RGB(0x80, 0x80, 0x80), RGB(0x0A, 0x24, 0x6A), RGB(0xFF, 0xFF, 0xFF), RGB(0xD4, 0xD0, 0xC8),
    RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80), RGB(0x00, 0x00, 0x00), RGB(0xD4, 0xD0, 0xC8),
    RGB(0xFF, 0xFF, 0xFF), RGB(0x40, 0x40, 0x40), RGB(0xD4, 0xD0, 0xC8), RGB(0x00, 0x00, 0x00),
    RGB(0xFF, 0xFF, 0xE1), RGB(0xB5, 0xB5, 0xB5), RGB(0x00, 0x00, 0xFF), RGB(0xA6, 0xCA, 0xF0),
    RGB(0xC0, 0xC0, 0xC0), RGB(0x0A, 0x24, 0x6A), RGB(0xD4, 0xD0, 0xC8),
};
// COLOR_MENUBAR is 30, so 31 entries are needed. The range checks below and the 31 in BrushArg
// rest on the same count.
static_assert(std::size(kSysColors) == COLOR_MENUBAR + 1, "one colour for every index");

// Icons drawn at the default size take the system's icon size, as
// GetSystemMetrics(SM_CXICON) gives it.
constexpr int kSystemIconSize = 32;
}  // namespace

// An index out of range gives 0, which is also the value of black, so a caller cannot tell the two
// apart by the result.
DWORD GetSysColor(int nIndex)
{
    if (nIndex < 0 || nIndex > COLOR_MENUBAR) return 0;
    return kSysColors[nIndex];
}

// The whole set of brushes is made on the first valid call, under call_once so that two threads
// cannot both build it. Later calls hand out the same handles, so a brush from here is shared and
// is not the caller's to delete.
HBRUSH GetSysColorBrush(int i)
{
    if (i < 0 || i > COLOR_MENUBAR) return nullptr;
    static HBRUSH brushes[COLOR_MENUBAR + 1];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int k = 0; k <= COLOR_MENUBAR; ++k) {
            auto b = std::make_shared<Brush>();
            b->color = GetSysColor(k);
            b->stock = true;
            brushes[k] = (HBRUSH)AddHandle(b);
        }
    });
    return brushes[i];
}

// ---- rectangles ---------------------------------------------------------------------------------
// A brush handle or a system colour index plus one, as FillRect takes them.
static HBRUSH BrushArg(HBRUSH b)
{
    // Small integers stand for a colour index plus one, the extra one keeping index 0 apart from a
    // null handle. A value of 6 means index 5, COLOR_WINDOW. Null and real handles pass through
    // unchanged.
    uintptr_t v = reinterpret_cast<uintptr_t>(b);
    if (v >= 1 && v <= 31) return GetSysColorBrush((int)v - 1);
    return b;
}

// Selects the brush, lets PatBlt paint the area with `rop`, then puts the former brush back. The
// right and bottom coordinates lie outside the painted area. If the brush cannot be selected,
// nothing is painted and the result is FALSE.
static BOOL FillWith(HDC hdc, int l, int t, int r, int b, HBRUSH br, DWORD rop)
{
    HGDIOBJ old = SelectObject(hdc, br);
    if (!old) return FALSE;
    BOOL ok = PatBlt(hdc, l, t, r - l, b - t, rop);
    SelectObject(hdc, old);
    return ok;
}

int FillRect(HDC hdc, const RECT *rc, HBRUSH hbr)
{
    if (!rc) return 0;
    // An empty or reversed rectangle counts as done: there is nothing to paint, and the caller
    // sees success.
    if (rc->right <= rc->left || rc->bottom <= rc->top) return 1;
    return FillWith(hdc, rc->left, rc->top, rc->right, rc->bottom, BrushArg(hbr), PATCOPY);
}

// Paints four strips one pixel thick, just inside the rectangle. The strips overlap at the
// corners, which does no harm with PATCOPY because painting a pixel twice gives the same colour.
// The result is that of the last strip, the right one.
int FrameRect(HDC hdc, const RECT *rc, HBRUSH hbr)
{
    if (!rc) return 0;
    if (rc->right <= rc->left || rc->bottom <= rc->top) return 1;
    HBRUSH b = BrushArg(hbr);
    FillWith(hdc, rc->left, rc->top, rc->right, rc->top + 1, b, PATCOPY);
    FillWith(hdc, rc->left, rc->bottom - 1, rc->right, rc->bottom, b, PATCOPY);
    FillWith(hdc, rc->left, rc->top, rc->left + 1, rc->bottom, b, PATCOPY);
    return FillWith(hdc, rc->right - 1, rc->top, rc->right, rc->bottom, b, PATCOPY);
}

// DSTINVERT undoes itself, so a second call with the same rectangle restores the picture.
BOOL InvertRect(HDC hdc, const RECT *rc)
{
    if (!rc) return FALSE;
    return PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

// Every other pixel inverted: drawn twice, the frame is gone again.
BOOL DrawFocusRect(HDC hdc, const RECT *rc)
{
    if (!rc) return FALSE;
    // The 8 by 8 checkerboard alternates rows 01010101 and 10101010, one WORD to a row because
    // CreateBitmap takes rows padded to 16 bits. The brush is made on the first call and kept for
    // the later ones.
    static HBRUSH checker = [] {
        WORD bits[8];
        for (int i = 0; i < 8; ++i) bits[i] = (i & 1) ? 0xAA : 0x55;
        HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
        HBRUSH b = CreatePatternBrush(bm);
        DeleteObject(bm);
        return b;
    }();
    // A monochrome pattern takes its colours from the DC, the text colour for 0 bits and the
    // background colour for 1 bits. With PATINVERT, black leaves a pixel alone and white inverts
    // it, so these two colours make every other pixel flip. The caller's colours are put back at
    // the end.
    COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
    COLORREF bk = SetBkColor(hdc, RGB(255, 255, 255));
    int l = rc->left, t = rc->top, r = rc->right, b = rc->bottom;
    BOOL ok = FALSE;
    if (r > l && b > t) {
        // The four strips must not overlap: a pixel inverted twice would look untouched. The sides
        // therefore skip the top and bottom rows, and the bottom or right strip is left out when
        // it would fall on one already drawn. A rectangle 5 high gets a top row, a bottom row and
        // sides of 3 pixels.
        FillWith(hdc, l, t, r, t + 1, checker, PATINVERT);
        if (b - t > 1) FillWith(hdc, l, b - 1, r, b, checker, PATINVERT);
        if (b - t > 2) {
            FillWith(hdc, l, t + 1, l + 1, b - 1, checker, PATINVERT);
            if (r - l > 1) FillWith(hdc, r - 1, t + 1, r, b - 1, checker, PATINVERT);
        }
        ok = TRUE;
    }
    SetTextColor(hdc, text);
    SetBkColor(hdc, bk);
    return ok;
}

// Despite the name this fills a rectangle, in the system colour with index `color`. DrawEdge uses
// it both for its one-pixel strips and for the middle.
static void Line(HDC hdc, int l, int t, int r, int b, int color)
{
    FillWith(hdc, l, t, r, b, GetSysColorBrush(color), PATCOPY);
}

// Draws up to two nested rings and then, on request, the middle. The work is done on a copy of the
// rectangle that shrinks with every ring; the caller's rectangle changes only with BF_ADJUST.
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags)
{
    if (!rc || !GetDc(hdc)) return FALSE;
    RECT r = *rc;
    // Outer ring, then inner ring: top-left and bottom-right colours of each.
    struct Ring { int tl, br; bool on; };
    // BF_SOFT changes just the top-left colour of a ring, never the bottom-right one. Mono and
    // flat replace both colours later, in the loop.
    bool mono = flags & BF_MONO, flat = flags & BF_FLAT, soft = flags & BF_SOFT;
    Ring rings[2] = {{0, 0, false}, {0, 0, false}};
    // For each ring the raised bit wins if both raised and sunken are set. EDGE_RAISED sets the
    // outer and inner raised bits, so it turns on both rings.
    if (edge & BDR_RAISEDOUTER) rings[0] = {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW, true};
    else if (edge & BDR_SUNKENOUTER) rings[0] = {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, true};
    if (edge & BDR_RAISEDINNER) rings[1] = {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, true};
    else if (edge & BDR_SUNKENINNER) rings[1] = {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT, true};
    for (Ring &ring : rings) {
        if (!ring.on) continue;
        if (mono) ring.tl = ring.br = COLOR_WINDOWFRAME;
        else if (flat) ring.tl = ring.br = COLOR_BTNSHADOW;
        // The first ring may have used up a very small rectangle; there is then no room for the
        // second.
        if (r.right <= r.left || r.bottom <= r.top) break;
        // Bottom and right come after top and left, so they own the corners they share with them.
        if (flags & BF_TOP) Line(hdc, r.left, r.top, r.right, r.top + 1, ring.tl);
        if (flags & BF_LEFT) Line(hdc, r.left, r.top, r.left + 1, r.bottom, ring.tl);
        if (flags & BF_BOTTOM) Line(hdc, r.left, r.bottom - 1, r.right, r.bottom, ring.br);
        if (flags & BF_RIGHT) Line(hdc, r.right - 1, r.top, r.right, r.bottom, ring.br);
        // Just the sides that were drawn are taken off, so the next ring, the middle and BF_ADJUST
        // see what is left inside. EDGE_RAISED with BF_RECT turns 0,0,20,20 into 2,2,18,18.
        if (flags & BF_TOP) ++r.top;
        if (flags & BF_LEFT) ++r.left;
        if (flags & BF_BOTTOM) --r.bottom;
        if (flags & BF_RIGHT) --r.right;
        // Flat and mono edges are a single line: the first ring that is on ends the loop.
        if (flat || mono) break;
    }
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        Line(hdc, r.left, r.top, r.right, r.bottom, (flat || mono) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (flags & BF_ADJUST) *rc = r;
    return TRUE;
}

// Draws a filled polygon scaled from the grid to `r`. Pen and brush share one colour, so outline
// and inside form one solid shape. With a rectangle 32 wide starting at x = 10, grid x 4 lands on
// 10 + 4 * 32 / 16 = 18. The division drops fractions, so below 16 pixels neighbouring grid steps
// can fall together.
static void Glyph(HDC hdc, const RECT &r, const std::vector<POINT> &poly, COLORREF c)
{
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HBRUSH br = CreateSolidBrush(c);
    HGDIOBJ op = SelectObject(hdc, pen), ob = SelectObject(hdc, br);
    std::vector<POINT> v;
    int w = r.right - r.left, h = r.bottom - r.top;
    // The shapes are given on a 16-unit grid.
    for (const POINT &p : poly) v.push_back(POINT{r.left + p.x * w / 16, r.top + p.y * h / 16});
    Polygon(hdc, v.data(), (int)v.size());
    // The old pen and brush go back first, so that the new ones are no longer selected when they
    // are deleted.
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(pen);
    DeleteObject(br);
}

// The low byte of `state` tells which control of the type is meant; pushed, inactive, checked and
// flat are bits above it. The drawing works on a copy, so the caller's rectangle keeps its size.
// An unknown type returns FALSE with nothing drawn.
BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state)
{
    if (!rc || !GetDc(hdc)) return FALSE;
    RECT r = *rc;
    bool pushed = state & DFCS_PUSHED, inactive = state & DFCS_INACTIVE;
    COLORREF ink = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    switch (type) {
    case DFC_BUTTON: {
        UINT kind = state & 0xFF;
        // The radio kinds, with the image and mask variants, are all drawn alike, as a full
        // ellipse in the rectangle.
        if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
            HBRUSH face = GetSysColorBrush(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW);
            HGDIOBJ ob = SelectObject(hdc, face);
            HGDIOBJ op = SelectObject(hdc, GetStockObject(BLACK_PEN));
            Ellipse(hdc, r.left, r.top, r.right, r.bottom);
            SelectObject(hdc, op);
            SelectObject(hdc, ob);
            if (state & DFCS_CHECKED) {
                // The dot is inset by a third on every side: in a control 12 wide, dx is 4 and the
                // dot's box runs from 4 to 9. The null pen leaves out the outline, so the fill
                // alone makes the dot.
                int dx = (r.right - r.left) / 3, dy = (r.bottom - r.top) / 3;
                HBRUSH dot = CreateSolidBrush(ink);
                ob = SelectObject(hdc, dot);
                op = SelectObject(hdc, GetStockObject(NULL_PEN));
                Ellipse(hdc, r.left + dx, r.top + dy, r.right - dx + 1, r.bottom - dy + 1);
                SelectObject(hdc, op);
                SelectObject(hdc, ob);
                DeleteObject(dot);
            }
            return TRUE;
        }
        // DFCS_BUTTONCHECK is zero, so no bit can be tested for it and the kind has to be compared
        // as a whole.
        if (kind == DFCS_BUTTONCHECK || kind == DFCS_BUTTON3STATE) {
            // BF_ADJUST shrinks `r` to the inside of the sunken edge, so the fill and the tick
            // that follow do not paint over it.
            DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
            FillRect(hdc, &r, GetSysColorBrush(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW));
            if (state & DFCS_CHECKED)
                Glyph(hdc, r, {{3, 7}, {6, 10}, {12, 4}, {12, 7}, {6, 13}, {3, 10}}, ink);
            return TRUE;
        }
        // What is left is drawn as a push button: an edge with its face filled, and no label.
        DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | ((state & DFCS_FLAT) ? BF_FLAT : 0));
        return TRUE;
    }
    case DFC_SCROLL:
    case DFC_CAPTION:
    case DFC_MENU:
    case DFC_POPUPMENU: {
        // Menu marks go straight onto whatever is there; just scroll and caption buttons get a
        // frame and a face. BF_ADJUST then makes the glyph scale to the space inside the frame.
        if (type != DFC_MENU && type != DFC_POPUPMENU)
            DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        UINT k = state & 0xFF;
        if (type == DFC_SCROLL) {
            // A scroll kind that matches none of these leaves the button face without an arrow.
            if (k == DFCS_SCROLLUP) Glyph(hdc, r, {{4, 10}, {8, 6}, {12, 10}}, ink);
            else if (k == DFCS_SCROLLDOWN || k == DFCS_SCROLLCOMBOBOX) Glyph(hdc, r, {{4, 6}, {12, 6}, {8, 10}}, ink);
            else if (k == DFCS_SCROLLLEFT) Glyph(hdc, r, {{10, 4}, {10, 12}, {6, 8}}, ink);
            else if (k == DFCS_SCROLLRIGHT) Glyph(hdc, r, {{6, 4}, {10, 8}, {6, 12}}, ink);
        } else if (type == DFC_CAPTION) {
            if (k == DFCS_CAPTIONCLOSE) {
                // The cross is two slanted bars, one polygon for each diagonal.
                Glyph(hdc, r, {{4, 5}, {5, 4}, {12, 11}, {11, 12}}, ink);
                Glyph(hdc, r, {{11, 4}, {12, 5}, {5, 12}, {4, 11}}, ink);
            } else if (k == DFCS_CAPTIONMIN) {
                Glyph(hdc, r, {{4, 11}, {12, 11}, {12, 13}, {4, 13}}, ink);
            } else {
                Glyph(hdc, r, {{4, 4}, {12, 4}, {12, 6}, {4, 6}}, ink);
            }
        } else {
            if (k == DFCS_MENUCHECK) Glyph(hdc, r, {{3, 7}, {6, 10}, {12, 4}, {12, 7}, {6, 13}, {3, 10}}, ink);
            else if (k == DFCS_MENUBULLET) Glyph(hdc, r, {{6, 6}, {10, 6}, {10, 10}, {6, 10}}, ink);
            else Glyph(hdc, r, {{6, 4}, {10, 8}, {6, 12}}, ink);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

// ---- formatted text ---------------------------------------------------------------------------
namespace {
// One line of output, after prefixes have been taken out and tabs expanded.
struct DtLine {
    std::wstring text;
    // An index into `text`, where the ampersand is already gone; -1 means no underline.
    int prefixAt = -1;  // character underlined by a prefix
};

int Extent(HDC hdc, const std::wstring &s)
{
    SIZE sz{0, 0};
    GetTextExtentPoint32W(hdc, s.c_str(), (int)s.size(), &sz);
    return sz.cx;
}

// Replaces each tab by spaces up to the next multiple of the tab step, measured in the DC's
// current font. With a step of 64, text 70 wide goes on to (70 / 64 + 1) * 64 = 128, and text
// exactly 64 wide goes to 128 too, so a tab never vanishes.
std::wstring ExpandTabs(HDC hdc, const std::wstring &s, int tabChars)
{
    TEXTMETRICW tm;
    GetTextMetricsW(hdc, &tm);
    // At least 1, because the step is a divisor below.
    int step = std::max(1, tabChars * tm.tmAveCharWidth);
    std::wstring out;
    int space = std::max(1, Extent(hdc, L" "));
    for (wchar_t c : s) {
        if (c != L'\t') {
            out.push_back(c);
            continue;
        }
        int w = Extent(hdc, out);
        int next = (w / step + 1) * step;
        while (Extent(hdc, out) + space <= next) out.push_back(L' ');
        // Whole spaces seldom end exactly on the stop. One more is added if the text is still
        // short of it, so the result may pass the stop by less than the width of a space.
        if (Extent(hdc, out) < next) out.push_back(L' ');
    }
    return out;
}

// The longest start of `s` that fits with an ellipsis after it.
std::wstring EndEllipsis(HDC hdc, const std::wstring &s, int width)
{
    if (Extent(hdc, s) <= width) return s;
    std::wstring t = s;
    while (!t.empty() && Extent(hdc, t + L"...") > width) t.pop_back();
    // The dots stay even when they alone are wider than `width`; the result is never empty once
    // the text has been found too wide.
    return t + L"...";
}

// Shortens the folder part from its end and keeps the last component with its separator:
// C:/work/notes/a.txt may become C:/wor.../a.txt. When no folder character is left, the dots and
// the last component are cut at the end instead.
std::wstring PathEllipsis(HDC hdc, const std::wstring &s, int width)
{
    if (Extent(hdc, s) <= width) return s;
    size_t slash = s.find_last_of(L"\\/");
    std::wstring tail = slash == std::wstring::npos ? s : s.substr(slash);
    std::wstring head = slash == std::wstring::npos ? std::wstring() : s.substr(0, slash);
    while (!head.empty() && Extent(hdc, head + L"..." + tail) > width) head.pop_back();
    if (head.empty()) return EndEllipsis(hdc, L"..." + tail, width);
    return head + L"..." + tail;
}
}  // namespace

// Works in stages: split at newlines, strip prefixes and expand tabs, wrap, add ellipses, then
// either measure (DT_CALCRECT) or draw. Wrapping has to follow the prefix and tab steps, since
// both change widths. A negative `n` means the text ends at its terminator. Returns a height in
// logical units, or 0 for a missing argument or an unknown DC.
int DrawTextExW(HDC hdc, LPWSTR text, int n, LPRECT rc, UINT format, LPDRAWTEXTPARAMS params)
{
    if (!GetDc(hdc) || !rc || !text) return 0;
    std::wstring s = n < 0 ? std::wstring(text) : std::wstring(text, (size_t)n);
    int tabChars = (format & DT_TABSTOP) ? (int)((format >> 8) & 0xFF) : 8;
    if (params && params->iTabLength > 0) tabChars = params->iTabLength;
    // With DT_TABSTOP, bits 8 to 15 hold the tab length and must be cleared once read, or they
    // would pass for flags: a length of 4 is 0x400, the same bit as DT_CALCRECT.
    if (format & DT_TABSTOP) format &= ~0xFF00u;
    // `box` is where text is placed, inside the margins. Clipping and the measured result still go
    // by `rc`.
    RECT box = *rc;
    if (params) {
        box.left += params->iLeftMargin;
        box.right -= params->iRightMargin;
    }
    int width = box.right - box.left;
    TEXTMETRICW tm;
    GetTextMetricsW(hdc, &tm);
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    // Split into lines: newlines unless single-line, then words that do not fit.
    std::vector<std::wstring> raw;
    if (format & DT_SINGLELINE) {
        std::wstring one;
        // Carriage returns and line feeds are dropped, not turned into spaces, so the words on
        // either side of one join.
        for (wchar_t c : s)
            if (c != L'\r' && c != L'\n') one.push_back(c);
        raw.push_back(one);
    } else {
        std::wstring cur;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == L'\r' || s[i] == L'\n') {
                raw.push_back(cur);
                cur.clear();
                // A carriage return with a line feed after it is one break; either of them alone
                // is a break too.
                if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n') ++i;
            } else {
                cur.push_back(s[i]);
            }
        }
        // Pushed even when empty: empty text still counts as one line, and text ending in a
        // newline has an empty last line.
        raw.push_back(cur);
    }
    std::vector<DtLine> lines;
    for (std::wstring &r : raw) {
        DtLine line;
        if (!(format & DT_NOPREFIX)) {
            std::wstring t;
            for (size_t i = 0; i < r.size(); ++i) {
                // The ampersand is dropped and the character after it kept, so a doubled one gives
                // a single ampersand. "Save && &Quit" becomes "Save & Quit" with prefixAt 7. The
                // first mark in a line wins, and an ampersand at the very end stays as text.
                // DT_HIDEPREFIX removes the marks without underlining.
                if (r[i] == L'&' && i + 1 < r.size()) {
                    ++i;
                    if (r[i] != L'&' && line.prefixAt < 0 && !(format & DT_HIDEPREFIX)) line.prefixAt = (int)t.size();
                }
                t.push_back(r[i]);
            }
            r = t;
        }
        if (format & DT_EXPANDTABS) r = ExpandTabs(hdc, r, tabChars);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && width > 0 && Extent(hdc, r) > width) {
            // Words carried to the next line while the line is too wide.
            size_t start = 0;
            while (start < r.size()) {
                // `end` moves right until the piece is too wide. The space is noted before the
                // width is tested, so a space that itself overflows still serves as the break.
                size_t end = start, lastBreak = std::wstring::npos;
                while (end < r.size()) {
                    if (r[end] == L' ') lastBreak = end;
                    if (Extent(hdc, r.substr(start, end - start + 1)) > width) break;
                    ++end;
                }
                if (end >= r.size()) {
                    lines.push_back(DtLine{r.substr(start), -1});
                    break;
                }
                // Cut at the last space, or inside the word if there is none. At least one
                // character is taken, as otherwise a character wider than the box would keep the
                // loop from moving on. With room for 8 characters, "one two three" stops at end 8
                // with lastBreak 7, which gives "one two".
                size_t cut = lastBreak != std::wstring::npos && lastBreak > start ? lastBreak : std::max(end, start + 1);
                lines.push_back(DtLine{r.substr(start, cut - start), -1});
                // Spaces at the cut belong to neither piece, so the next one starts at a word.
                start = cut;
                while (start < r.size() && r[start] == L' ') ++start;
            }
            if (line.prefixAt >= 0 && !lines.empty()) {
                // The prefix keeps to the first piece of its line when it falls there.
                size_t firstLen = lines[lines.size() - 1].text.size();
                (void)firstLen;
            }
        } else {
            line.text = r;
            lines.push_back(line);
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (DtLine &l : lines) {
            // DT_PATH_ELLIPSIS takes precedence if several ellipsis flags are set.
            std::wstring e = (format & DT_PATH_ELLIPSIS) ? PathEllipsis(hdc, l.text, width) : EndEllipsis(hdc, l.text, width);
            if (e != l.text) {
                l.text = e;
                if (l.prefixAt >= (int)e.size() - 3) l.prefixAt = -1;
            }
        }
        // Writing back needs a single line of output. The text is cut to the input's length,
        // because the result can be longer than a very short input and the buffer is known to hold
        // no more than that. With a counted buffer the terminator is added only if a place is left
        // for it.
        if ((format & DT_MODIFYSTRING) && lines.size() == 1 && n != 0) {
            size_t cap = n < 0 ? s.size() : (size_t)n;
            std::wstring t = lines[0].text.substr(0, cap);
            std::memcpy(text, t.c_str(), t.size() * sizeof(wchar_t));
            if (n < 0 || t.size() < (size_t)n) text[t.size()] = 0;
        }
    }
    int maxW = 0;
    for (const DtLine &l : lines) maxW = std::max(maxW, Extent(hdc, l.text));
    int total = lineHeight * (int)lines.size();
    // Measuring ends here, before the DC's state is touched and with nothing drawn. Wrapped text
    // keeps the caller's width unless a line, such as one with a very wide character, sticks out;
    // the bottom edge is set in either case.
    if (format & DT_CALCRECT) {
        if (!(format & DT_WORDBREAK) || maxW > width) rc->right = rc->left + maxW + (params ? params->iLeftMargin + params->iRightMargin : 0);
        rc->bottom = rc->top + total;
        if (params) params->uiLengthDrawn = (UINT)s.size();
        return total;
    }
    int y = box.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = box.top + (box.bottom - box.top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = box.bottom - lineHeight;
    }
    // The clip region and text alignment changed below are the caller's; RestoreDC brings both
    // back.
    int saved = SaveDC(hdc);
    if (!(format & DT_NOCLIP)) IntersectClipRect(hdc, rc->left, rc->top, rc->right, rc->bottom);
    // TextOutW must take x and y as the top-left corner. The alignment the caller has set could
    // give them another meaning or use the current position instead.
    SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    int firstY = y;
    for (const DtLine &l : lines) {
        int w = Extent(hdc, l.text);
        // Centring wins over right alignment. Text 60 wide in a box of 100 starts 20 in; text
        // wider than the box sticks out on both sides and is left to the clip.
        int x = (format & DT_CENTER) ? box.left + (width - w) / 2 : (format & DT_RIGHT) ? box.right - w : box.left;
        if (!(format & DT_PREFIXONLY)) TextOutW(hdc, x, y, l.text.c_str(), (int)l.text.size());
        if (l.prefixAt >= 0 && l.prefixAt < (int)l.text.size()) {
            // The underline is a filled strip one unit high below the baseline, placed by
            // measuring the text before the marked character. It is drawn even with DT_PREFIXONLY,
            // which leaves out just the text.
            int ux = x + Extent(hdc, l.text.substr(0, (size_t)l.prefixAt));
            int uw = Extent(hdc, l.text.substr((size_t)l.prefixAt, 1));
            HBRUSH ink = CreateSolidBrush(GetTextColor(hdc));
            RECT u{ux, y + tm.tmAscent + 1, ux + uw, y + tm.tmAscent + 2};
            FillRect(hdc, &u, ink);
            DeleteObject(ink);
        }
        y += lineHeight;
    }
    RestoreDC(hdc, saved);
    if (params) params->uiLengthDrawn = (UINT)s.size();
    // For centred or bottom text the height counts from the top of the rectangle, gap included;
    // otherwise it is the height of the lines alone.
    if (format & (DT_VCENTER | DT_BOTTOM)) return y - rc->top;
    return y - firstY;
}

int DrawTextW(HDC hdc, LPCWSTR text, int n, LPRECT rc, UINT format)
{
    // Tested before the copy, because a std::wstring cannot be built from a null pointer.
    if (!text) return 0;
    // Only DT_MODIFYSTRING writes back; without it the text is left alone.
    std::wstring copy = n < 0 ? std::wstring(text) : std::wstring(text, (size_t)n);
    copy.push_back(0);
    int r = DrawTextExW(hdc, copy.data(), n < 0 ? -1 : n, rc, format & ~DT_MODIFYSTRING, nullptr);
    return r;
}

// ---- icons -----------------------------------------------------------------------------------
static std::shared_ptr<PixelBuffer> CopyPixels(HBITMAP h)
{
    auto bm = Get<Bitmap>(h, OBJ_BITMAP);
    if (!bm) return nullptr;
    auto px = std::make_shared<PixelBuffer>(bm->px);
    // The cast makes the product a size_t; as an int it could overflow for a large bitmap.
    px->store.assign(bm->px.bits, bm->px.bits + (size_t)bm->px.stride * bm->px.height);
    // Set after the assign, which may place the store at a new address.
    px->bits = px->store.data();
    return px;
}

// The mask is required and the colour bitmap optional. Both are copied, so the caller still owns
// the handles it passed in. Without a colour bitmap the mask is taken to hold two pictures, one
// above the other, as DrawIconEx reads it.
HICON CreateIconIndirect(PICONINFO ii)
{
    if (!ii || !ii->hbmMask) {
        SetBadParam();
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->mask = CopyPixels(ii->hbmMask);
    if (!icon->mask) return nullptr;
    if (ii->hbmColor) icon->color = CopyPixels(ii->hbmColor);
    icon->fIcon = ii->fIcon;
    icon->xHot = ii->xHotspot;
    icon->yHot = ii->yHotspot;
    return (HICON)AddHandle(icon);
}

// The way back from CopyPixels: a new bitmap handle with its own copy of the pixels. Whoever calls
// it has to delete the handle.
static HBITMAP BitmapOf(const PixelBuffer &px)
{
    auto bm = std::make_shared<Bitmap>();
    bm->px = px;
    bm->px.store.assign(px.bits, px.bits + (size_t)px.stride * px.height);
    bm->px.bits = bm->px.store.data();
    return NewBitmap(bm);
}

// Every call makes new bitmaps, which the caller has to delete. The colour handle is null for a
// monochrome icon.
BOOL GetIconInfo(HICON h, PICONINFO ii)
{
    auto icon = Get<Icon>(h, kObjIcon);
    if (!icon || !ii) return FALSE;
    ii->fIcon = icon->fIcon;
    ii->xHotspot = icon->xHot;
    ii->yHotspot = icon->yHot;
    ii->hbmMask = BitmapOf(*icon->mask);
    ii->hbmColor = icon->color ? BitmapOf(*icon->color) : nullptr;
    return TRUE;
}

HICON CopyIcon(HICON h)
{
    auto icon = Get<Icon>(h, kObjIcon);
    if (!icon) return nullptr;
    // The new icon shares the pixel buffers with the old one and has a handle of its own, to be
    // destroyed separately. That works as long as icon pixels stay unchanged once made; DrawIconEx
    // therefore alters only copies.
    auto copy = std::make_shared<Icon>(*icon);
    return (HICON)AddHandle(copy);
}

BOOL DestroyIcon(HICON h)
{
    // Checking the type first keeps a handle of another kind from being removed here.
    if (!Get<Icon>(h, kObjIcon)) return FALSE;
    return RemoveHandle(h);
}

// Draws by per-pixel alpha if the colour picture has any, else by the classic pair of mask and
// image blits. Works on temporary copies of the icon's bitmaps, so the icon itself is not changed.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flicker, UINT flags)
{
    auto icon = Get<Icon>(h, kObjIcon);
    if (!icon || !GetDc(hdc)) return FALSE;
    int w = icon->mask->width;
    // A monochrome icon keeps its mask in the upper half and its image in the lower half of one
    // bitmap: a mask 64 high is an icon 32 high.
    int hh = icon->color ? icon->mask->height : icon->mask->height / 2;
    // A size of zero means the system size with DI_DEFAULTSIZE and the icon's own size without it.
    // Width and height are decided separately.
    if (flags & DI_DEFAULTSIZE) {
        if (!cx) cx = kSystemIconSize;
        if (!cy) cy = kSystemIconSize;
    }
    if (!cx) cx = w;
    if (!cy) cy = hh;
    // With neither the mask nor the image bit given, both are drawn.
    if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
    // With a flicker-free brush, draw into a background-filled copy first.
    HDC target = hdc;
    int tx = x, ty = y;
    HDC off = nullptr;
    HBITMAP offBm = nullptr;
    HGDIOBJ offOld = nullptr;
    if (flicker) {
        off = CreateCompatibleDC(hdc);
        offBm = CreateCompatibleBitmap(hdc, cx, cy);
        offOld = SelectObject(off, offBm);
        RECT all{0, 0, cx, cy};
        FillRect(off, &all, flicker);
        // From here on the drawing goes to the off-screen copy at its origin; x and y come back in
        // the final blit.
        target = off;
        tx = ty = 0;
    }
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP maskBm = BitmapOf(*icon->mask);
    HBITMAP colorBm = icon->color ? BitmapOf(*icon->color) : nullptr;
    // The monochrome mask becomes black for 0 bits and white for 1 bits when it is blitted to a
    // colour DC. The masking below relies on that, whatever colours the caller has set.
    COLORREF oldText = SetTextColor(target, RGB(0, 0, 0)), oldBk = SetBkColor(target, RGB(255, 255, 255));
    bool alpha = false;
    // A 32-bit picture may leave its top byte unused. Only a non-zero alpha somewhere shows that
    // it is in use; if all are zero, the mask decides what is transparent.
    if (icon->color && icon->color->bpp == 32)
        for (int yy = 0; yy < icon->color->height && !alpha; ++yy)
            for (int xx = 0; xx < icon->color->width && !alpha; ++xx) alpha = (icon->color->Read(xx, yy) >> 24) != 0;
    HGDIOBJ old = SelectObject(mem, maskBm);
    if (alpha && (flags & DI_IMAGE)) {
        SelectObject(mem, colorBm);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        // Straight alpha from the file: premultiply for the blend.
        auto bm = Get<Bitmap>(colorBm, OBJ_BITMAP);
        for (int yy = 0; yy < bm->px.height; ++yy)
            for (int xx = 0; xx < bm->px.width; ++xx) {
                DWORD v = bm->px.Read(xx, yy), a = v >> 24;
                // For red 200 with alpha 128 this gives 200 * 128 / 255 = 100. The pixels changed
                // belong to the temporary bitmap; doing this to the icon would darken it with
                // every drawing.
                DWORD r = ((v >> 16) & 0xFF) * a / 255, g = ((v >> 8) & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
                bm->px.Write(xx, yy, (a << 24) | (r << 16) | (g << 8) | b);
            }
        AlphaBlend(target, tx, ty, cx, cy, mem, 0, 0, w, hh, bf);
    } else {
        // SRCAND keeps the background where the mask is white and clears it to black where the
        // icon goes; the SRCINVERT blit then puts the image into the cleared area. A part drawn
        // alone is simply copied.
        if (flags & DI_MASK) StretchBlt(target, tx, ty, cx, cy, mem, 0, 0, w, hh, (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
        if (flags & DI_IMAGE) {
            if (colorBm) {
                SelectObject(mem, colorBm);
                StretchBlt(target, tx, ty, cx, cy, mem, 0, 0, w, hh, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
            } else {
                // The image half of a monochrome icon starts at row hh, right under the mask half.
                StretchBlt(target, tx, ty, cx, cy, mem, 0, hh, w, hh, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
            }
        }
    }
    SetTextColor(target, oldText);
    SetBkColor(target, oldBk);
    // Releases the icon bitmap from the memory DC before the DC and the bitmaps are deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(maskBm);
    if (colorBm) DeleteObject(colorBm);
    if (off) {
        // The finished picture reaches the screen in one blit, so the plain background is never
        // seen.
        BitBlt(hdc, x, y, cx, cy, off, 0, 0, SRCCOPY);
        SelectObject(off, offOld);
        DeleteObject(offBm);
        DeleteDC(off);
    }
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON h) { return DrawIconEx(hdc, x, y, h, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

// ---- images from files -----------------------------------------------------------------------
static void MapColors(PixelBuffer &px, UINT flags)
{
    if (!(flags & (LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS))) return;
    // The pixel at 0,0 names the transparent colour. It is read before any colour is replaced, as
    // the comparison needs the original value.
    COLORREF corner = px.ToColor(px.Read(0, 0));
    auto map = [&](COLORREF c) -> COLORREF {
        // Tested before the 3D greys, so with both flags a corner of grey 192 becomes the window
        // colour and not the face colour.
        if ((flags & LR_LOADTRANSPARENT) && c == corner) return GetSysColor(COLOR_WINDOW);
        if (flags & LR_LOADMAP3DCOLORS) {
            if (c == RGB(128, 128, 128)) return GetSysColor(COLOR_3DSHADOW);
            if (c == RGB(192, 192, 192)) return GetSysColor(COLOR_3DFACE);
            if (c == RGB(223, 223, 223)) return GetSysColor(COLOR_3DLIGHT);
        }
        return c;
    };
    if (px.bpp <= 8) {
        // Up to 8 bits the pixels are palette indexes, so changing the palette recolours the
        // picture without touching a pixel.
        for (RGBQUAD &q : px.colors) {
            COLORREF c = map(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
            // RGBQUAD stores blue first, hence the reversed order.
            q = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
        return;
    }
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x) px.Write(x, y, px.FromColor(map(px.ToColor(px.Read(x, y)))));
}

namespace VnGdi {
// Resource images are looked up by the module layer's resource functions, in
// ResourceImages.cpp (built once those are there).
HANDLE (*g_loadResourceImage)(HINSTANCE, LPCWSTR, UINT, int, int, UINT) = nullptr;
}

// Turns a decoded picture into a bitmap of one of three kinds: a DIB section in its own format, a
// monochrome bitmap or a 32-bit one. `native` is recoloured and may be moved from, so the caller
// should not go on using its pixels.
static HBITMAP BitmapFromNative(PixelBuffer &native, int cx, int cy, UINT flags)
{
    MapColors(native, flags);
    auto bm = std::make_shared<Bitmap>();
    if (flags & LR_CREATEDIBSECTION) {
        // The file's own format, stored bottom-up as DIB sections usually are:
        // a picture read so becomes the section's store as it stands.
        if (native.bottomUp && native.Owns() && native.stride == (int)DibStride(native.width, native.bpp)) {
            bm->px = std::move(native);
        } else {
            if (!bm->px.Allocate(native.width, native.height, native.bpp, true)) return nullptr;
            bm->px.colors = native.colors;
            std::memcpy(bm->px.masks, native.masks, sizeof bm->px.masks);
            // Copied row by row because the two buffers may differ in row order or padding; the
            // smaller stride keeps both the read and the write inside their rows.
            for (int y = 0; y < native.height; ++y) std::memcpy(bm->px.Row(y), native.Row(y), (size_t)std::min(native.stride, bm->px.stride));
        }
        bm->dibSection = true;
        // A positive height marks the rows as bottom-up. Colour masks, if present, make the format
        // BI_BITFIELDS.
        bm->dibHeader = BITMAPINFOHEADER{40, bm->px.width, bm->px.height, 1, (WORD)bm->px.bpp,
                                         (DWORD)(bm->px.masks[0] ? BI_BITFIELDS : BI_RGB),
                                         (DWORD)(bm->px.stride * bm->px.height), 0, 0, 0, 0};
    } else if ((flags & LR_MONOCHROME) || (native.bpp == 1 && native.colors.size() == 2 &&
                                             native.ToColor(0) == 0 && native.ToColor(1) == RGB(255, 255, 255))) {
        // Reached on request, or for a 1-bit picture whose palette is exactly black then white. A
        // 1-bit picture in other colours goes to 32 bits instead, which keeps them.
        if (!bm->px.Allocate(native.width, native.height, 1, false)) return nullptr;
        bm->px.monoDDB = true;
        bm->px.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        for (int y = 0; y < native.height; ++y)
            for (int x = 0; x < native.width; ++x) {
                COLORREF c = native.ToColor(native.Read(x, y));
                // 384 is three times 128, so a pixel turns white when its channels average at
                // least 128: grey 128 gives white, grey 127 sums to 381 and gives black.
                bm->px.Write(x, y, (GetRValue(c) + GetGValue(c) + GetBValue(c)) >= 384 ? 1 : 0);
            }
    } else if (!ToRgb32(native, bm->px)) {
        return nullptr;
    }
    // Scaling is left to CopyImage, which deletes this bitmap and returns the scaled one. A size
    // of zero asks for no change in that direction.
    HBITMAP h = NewBitmap(bm);
    if (h && ((cx && cx != native.width) || (cy && cy != native.height)))
        return (HBITMAP)CopyImage(h, IMAGE_BITMAP, cx, cy, LR_COPYDELETEORG | (flags & LR_CREATEDIBSECTION));
    return h;
}

HANDLE LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name) {
        SetBadParam();
        return nullptr;
    }
    // Without LR_LOADFROMFILE the name is a resource, and the work goes to the hook if one is set.
    if (!(flags & LR_LOADFROMFILE)) {
        if (g_loadResourceImage) return g_loadResourceImage(inst, name, type, cx, cy, flags);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::vector<BYTE> data;
    // Files are read whole, with 1 GiB passed as the limit.
    if (!ReadWholeFile(name, data, size_t(1) << 30)) return nullptr;
    if (type == IMAGE_BITMAP) {
        DibInfo info;
        PixelBuffer native;
        if (!ReadBmpFile(data.data(), data.size(), info, native)) return nullptr;
        return BitmapFromNative(native, cx, cy, flags);
    }
    if (type == IMAGE_ENHMETAFILE) return SetEnhMetaFileBits((UINT)data.size(), data.data());
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
}

// Icons, cursors and metafiles go to their own copy functions, which take no size or flags.
// Bitmaps are rebuilt pixel by pixel at the requested size and format.
HANDLE CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags)
{
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) return CopyIcon((HICON)h);
    if (type == IMAGE_ENHMETAFILE) return CopyEnhMetaFileW((HENHMETAFILE)h, nullptr);
    auto bm = Get<Bitmap>(h, OBJ_BITMAP);
    if (!bm || type != IMAGE_BITMAP) {
        SetBadParam();
        return nullptr;
    }
    // Zero keeps the source's size in that direction.
    int w = cx ? cx : bm->px.width, hh = cy ? cy : bm->px.height;
    auto out = std::make_shared<Bitmap>();
    // A DIB section is copied as one unless LR_COPYRETURNORG is given; other bitmaps become one
    // only on request.
    bool dib = (flags & LR_CREATEDIBSECTION) || (bm->dibSection && !(flags & LR_COPYRETURNORG));
    // Monochrome takes precedence and gives 1 bit. Otherwise a section keeps the source's depth
    // and anything else gets 32 bits.
    if (!out->px.Allocate(w, hh, bm->px.monoDDB || (flags & LR_MONOCHROME) ? 1 : (dib ? bm->px.bpp : 32), dib))
        return nullptr;
    out->px.monoDDB = bm->px.monoDDB || (flags & LR_MONOCHROME);
    out->px.colors = out->px.monoDDB ? std::vector<RGBQUAD>{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}} : bm->px.colors;
    if (dib) std::memcpy(out->px.masks, bm->px.masks, sizeof out->px.masks);
    // A monochrome result is an ordinary bitmap even if a section was asked for.
    out->dibSection = dib && !out->px.monoDDB;
    if (out->dibSection) {
        out->dibHeader = BITMAPINFOHEADER{40, w, hh, 1, (WORD)out->px.bpp,
                                          (DWORD)(out->px.masks[0] ? BI_BITFIELDS : BI_RGB),
                                          (DWORD)(out->px.stride * hh), 0, 0, 0, 0};
    }
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) {
            // Takes the source pixel at the scaled position, rounded down, without blending: going
            // from 4 to 8 wide, x = 5 reads 5 * 4 / 8 = 2. The 64-bit product keeps large sizes
            // from overflowing.
            int sx = (int)((int64_t)x * bm->px.width / w), sy = (int)((int64_t)y * bm->px.height / hh);
            DWORD v = bm->px.Read(sx, sy);
            // Equal formats copy the raw value, which keeps palette indexes exact; otherwise the
            // pixel goes through its colour.
            out->px.Write(x, y, out->px.SameFormat(bm->px) ? v : out->px.FromColor(bm->px.ToColor(v)));
        }
    HBITMAP r = NewBitmap(out);
    if (flags & LR_COPYDELETEORG) DeleteObject(h);
    return r;
}

namespace VnGdi {
// Decodes a BMP file held in memory into a DIB section, at the picture's own size and with no
// colours remapped.
HBITMAP BitmapFromBmpBytes(const BYTE *data, size_t size)
{
    DibInfo info;
    PixelBuffer native;
    if (!ReadBmpFile(data, size, info, native)) return nullptr;
    return BitmapFromNative(native, 0, 0, LR_CREATEDIBSECTION);
}

HBITMAP BitmapFromPackedDib(const BYTE *data, size_t size)
{
    // The DIB's own format, top-down: nothing is converted or copied (a small
    // run-length DIB may describe a picture of hundreds of megabytes).
    DibInfo info;
    if (!ParseDibHeader(data, size, DIB_RGB_COLORS, info)) return nullptr;
    // The pixels follow the header and the colour table: 40 bytes and 256 colours of 4 bytes put
    // them at 1064.
    size_t off = info.headerSize + info.colorBytes;
    auto bm = std::make_shared<Bitmap>();
    if (!DecodeDibBits(info, data + off, size - off, bm->px)) return nullptr;
    bm->dibSection = true;
    // The negative height marks the rows as top-down, the order the comment above promises.
    bm->dibHeader = BITMAPINFOHEADER{40, bm->px.width, -bm->px.height, 1, (WORD)bm->px.bpp,
                                     (DWORD)(bm->px.masks[0] ? BI_BITFIELDS : BI_RGB),
                                     (DWORD)(bm->px.stride * bm->px.height), 0, 0, 0, 0};
    return NewBitmap(bm);
}
}  // namespace VnGdi

// Decodes a packed DIB, replaces the colours listed in `maps` and returns a 32-bit bitmap whatever
// the source's depth.
HBITMAP VnCreateMappedBitmapFromDIB(const BITMAPINFO *bmi, DWORD size, const COLORMAP *maps, int n)
{
    if (!bmi) return nullptr;
    DibInfo info;
    const BYTE *p = reinterpret_cast<const BYTE *>(bmi);
    if (!ParseDibHeader(p, size, DIB_RGB_COLORS, info)) return nullptr;
    size_t off = info.headerSize + info.colorBytes;
    PixelBuffer native;
    if (!DecodeDibBits(info, p + off, size - off, native)) return nullptr;
    // The first matching entry wins and its result is not looked up again, so a pair of entries
    // can swap two colours. The top byte of both entries is ignored. Null `maps` leaves colours as
    // they are.
    auto map = [&](COLORREF c) {
        for (int i = 0; i < n && maps; ++i)
            if ((maps[i].from & 0xFFFFFF) == c) return maps[i].to & 0xFFFFFF;
        return c;
    };
    // As in MapColors, a palette picture needs just its colour table changed, while deeper ones
    // are mapped pixel by pixel.
    if (native.bpp <= 8) {
        for (RGBQUAD &q : native.colors) {
            COLORREF c = map(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
            q = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
        }
    } else {
        for (int y = 0; y < native.height; ++y)
            for (int x = 0; x < native.width; ++x) native.Write(x, y, native.FromColor(map(native.ToColor(native.Read(x, y)))));
    }
    auto bm = std::make_shared<Bitmap>();
    if (!ToRgb32(native, bm->px)) return nullptr;
    return NewBitmap(bm);
}
