/*
 * Turns shapes, curves and text in world coordinates into polygons and blends them into the device
 * bitmap. Curves, glyph outlines, rectangles and polygons all end in PolyPolygon, which clips the
 * device box, has DrawPolyPolygon rasterise an 8-bit mask and blend the top brush through it, and
 * strokes the outline before or after. A stroke comes back into PolyPolygon as filled polygons,
 * with m_drawingLine stopping a second round. The inverse transform and its scale are cached from
 * the top of the transform stack, so UpdateTransforms has to follow a lasting change to that
 * stack.
 */
#include "effects/draw/GDIContext.h"

#include "effects/draw/LineDrawer.h"
#include "effects/draw/Pen.h"
#include "effects/sources/FillPixelSource.h"
#include "engine/module/ProcessLocks.h"
#include "pixels/CompositeRoutines.h"
#include "pixels/FillRoutines.h"

#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/text/FontOutlines.h>

#include <Q2DDblQuad.h>
#include <Q2DDblRect.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <Q2DLtTranslate.h>
#include <Q2DPolyCurve.h>
#include <Q2DPolyPolyCurve.h>
#include <Q2DPolyPolygon.h>

#include <afxmt.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace QuarnAV {

namespace {

constexpr QuarnGDI::TagDrawQuality kDefaultQuality = QuarnGDI::DrawQuality_High;
constexpr double kDefaultAccuracy = 0.25;
constexpr QuarnGDI::TagPolyFillMode kDefaultFillMode = QuarnGDI::PolyFill_Alternate;
// The flatness of pens under a transform with no inverse.
constexpr double kNoInverseFlatness = 200.0;
// Perspective images keep sub-pixel precision in integer points at this factor.
constexpr double kPerspectiveUp = 750.0;
// Fonts are realised at most this tall.
constexpr double kTallestFont = 1024.0;

// The font a 12-tenths-of-a-point Arial makes on a 96-dpi screen.
LOGFONTW DefaultFont()
{
    LOGFONTW font;
    std::memset(&font, 0, sizeof font);
    font.lfHeight = -2;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const wchar_t face[] = L"Arial";
    std::memcpy(font.lfFaceName, face, sizeof face);
    return font;
}

int CountsTotal(const CArray<int>& counts)
{
    // Summed in 64 bits and capped, so large counts cannot wrap; a negative count adds nothing, so
    // 3, -1 and 4 give 7.
    long long total = 0;
    for (INT_PTR i = 0; i < counts.GetSize(); ++i)
        total += counts[i] > 0 ? counts[i] : 0;
    return total > INT_MAX ? INT_MAX : int(total);
}

// The magnitude of a height, INT_MIN taken as INT_MAX.
double Magnitude(LONG value) { return value == INT_MIN ? double(INT_MAX) : std::abs(double(value)); }

} // namespace

CGDIContext::CGDIContext(CBitmapAllocator* allocator)
{
    if (!allocator) {
        m_ownAllocator = new CBitmapAllocator;
        allocator = m_ownAllocator;
    }
    m_allocator = allocator;
    m_transforms.emplace_back();
    m_ownBrush = new CBrush;
    m_ownPen = new CPen;
    m_brushes.push_back(m_ownBrush);
    m_pens.push_back(m_ownPen);
    m_fonts.push_back(DefaultFont());
    m_qualities.push_back(kDefaultQuality);
    m_accuracies.push_back(kDefaultAccuracy);
    m_fillModes.push_back(kDefaultFillMode);
    UpdateTransforms();
}

// The own pointers are left at their null initialisers, so the destructor of the copy frees
// nothing. The copied stacks and allocator may still point at what the other context made, which
// therefore has to outlive their use here.
CGDIContext::CGDIContext(const CGDIContext& other)
    : m_inverseScale(other.m_inverseScale), m_inverse(other.m_inverse), m_hasInverse(other.m_hasInverse),
      m_transforms(other.m_transforms), m_brushes(other.m_brushes), m_pens(other.m_pens), m_fonts(other.m_fonts),
      m_qualities(other.m_qualities), m_accuracies(other.m_accuracies), m_fillModes(other.m_fillModes),
      m_position(other.m_position), m_allocator(other.m_allocator), m_device(other.m_device), m_clip(other.m_clip),
      m_drawingLine(other.m_drawingLine)
{
}

CGDIContext& CGDIContext::operator=(const CGDIContext& other)
{
    if (this == &other)
        return *this;
    // What this context made stays its own to free.
    m_inverseScale = other.m_inverseScale;
    m_inverse = other.m_inverse;
    m_hasInverse = other.m_hasInverse;
    m_transforms = other.m_transforms;
    m_brushes = other.m_brushes;
    m_pens = other.m_pens;
    m_fonts = other.m_fonts;
    m_qualities = other.m_qualities;
    m_accuracies = other.m_accuracies;
    m_fillModes = other.m_fillModes;
    m_position = other.m_position;
    m_allocator = other.m_allocator;
    m_device = other.m_device;
    m_clip = other.m_clip;
    m_drawingLine = other.m_drawingLine;
    return *this;
}

CGDIContext::~CGDIContext()
{
    // Only what this context made: a brush or pen a caller left on a stack is
    // the caller's.
    delete m_ownBrush;
    delete m_ownPen;
    delete m_ownAllocator;
}

void CGDIContext::SetDevice(Kernel::CBaseBitmap* bitmap, const CRect* clip)
{
    m_device = bitmap;
    // With no bitmap the clip stays empty, and ApplyClipping then rejects each shape.
    m_clip.SetRectEmpty();
    if (!bitmap)
        return;
    m_clip.SetRect(0, 0, bitmap->Width(), bitmap->Height());
    if (clip)
        m_clip.IntersectRect(m_clip, *clip);
}

void CGDIContext::PushWorldTransform(const Q2DLtBase& t)
{
    Q2DLtPlanar top(t);
    // The current transform is appended after t: under a scale of 2, pushing a shift of 10 takes x
    // = 5 to 15 and then to 30.
    top += m_transforms.empty() ? Q2DLtPlanar() : m_transforms.back();
    m_transforms.push_back(top);
    UpdateTransforms();
}

void CGDIContext::PopWorldTransform()
{
    // The last transform can be popped too; PolyPolygon and PolyCurve then draw nothing and
    // RectVisible returns false until another is pushed.
    PopIfAny(m_transforms);
    UpdateTransforms();
}

const CBrush* CGDIContext::PopBrush()
{
    if (m_brushes.empty())
        return nullptr;
    const CBrush* top = m_brushes.back();
    m_brushes.pop_back();
    return top;
}

const CPen* CGDIContext::PopPen()
{
    if (m_pens.empty())
        return nullptr;
    const CPen* top = m_pens.back();
    m_pens.pop_back();
    return top;
}

LOGFONTW CGDIContext::GetFont() const { return m_fonts.empty() ? DefaultFont() : m_fonts.back(); }

QuarnGDI::TagDrawQuality CGDIContext::GetDrawQuality() const
{
    return m_qualities.empty() ? kDefaultQuality : m_qualities.back();
}

double CGDIContext::GetCurveAccuracy() const { return m_accuracies.empty() ? kDefaultAccuracy : m_accuracies.back(); }

QuarnGDI::TagPolyFillMode CGDIContext::GetFillMode() const
{
    return m_fillModes.empty() ? kDefaultFillMode : m_fillModes.back();
}

void CGDIContext::UpdateTransforms()
{
    if (m_transforms.empty()) {
        m_hasInverse = false;
        return;
    }
    const Q2DLtPlanar& top = m_transforms.back();
    m_hasInverse = top.HasInverse();
    m_inverse = top.GetInverse();
    // The scale is taken from the inverse, so it tells world units per device pixel. Without an
    // inverse the old value stays, and GetDeviceCurveFlatness returns its fixed flatness before
    // reading it.
    if (m_hasInverse) {
        Q2DLtGeneral remainder;
        Q2DLtRotate rotation;
        Q2DLtTranslate translation;
        Q2DLtGeneral(m_inverse).PolarDecompose(remainder, m_inverseScale, rotation, translation);
    }
}

double CGDIContext::GetDeviceCurveFlatness() const
{
    if (!m_hasInverse)
        return kNoInverseFlatness;
    // The smaller scale belongs to the more magnified axis. At 4 times across and 2 times down the
    // inverse scales are 0.25 and 0.5, so an accuracy of 0.25 gives 0.0625 world units, a quarter
    // of a pixel across.
    const double finer = std::min(std::abs(m_inverseScale.GetScaleX()), std::abs(m_inverseScale.GetScaleY()));
    return finer * GetCurveAccuracy();
}

void CGDIContext::LineTo(const CPoint& point)
{
    Line(m_position, point);
    m_position = point;
}

void CGDIContext::Line(const CPoint& a, const CPoint& b)
{
    if (a == b)
        return;
    Q2DArrayPoint points;
    points.Add(a.x, a.y);
    points.Add(b.x, b.y);
    PolyLine(points);
}

void CGDIContext::PolyLine(const Q2DArrayPoint& points)
{
    if (m_drawingLine || points.IsEmpty())
        return;
    StrokeOutline(points, nullptr, false);
}

void CGDIContext::PolyPolyLine(const Q2DArrayPoint& points, const CArray<int>& counts)
{
    // The flag is set while a stroke is being filled; returning here stops the stroke's own
    // polygons from being stroked again without end.
    if (m_drawingLine || points.IsEmpty() || counts.IsEmpty())
        return;
    StrokeOutline(points, &counts, true);
}

void CGDIContext::StrokeOutline(const Q2DArrayPoint& points, const CArray<int>* counts, bool closed)
{
    m_drawingLine = true;
    const CPen* pen = GetPen();
    if (pen && !pen->IsNull()) {
        // The pen's own fill fills the outline.
        PushBrush(pen);
        CLineDrawer drawer(*this);
        const double resolution = GetDeviceCurveFlatness();
        if (counts) {
            // Counts beyond the points are cut to what there is.
            const int total = std::min<INT_PTR>(CountsTotal(*counts), points.GetSize());
            CArray<int> fitted;
            int used = 0;
            for (INT_PTR i = 0; i < counts->GetSize() && used < total; ++i) {
                // With 7 points, counts of 4, -2 and 5 become 4, 0 and 3, so the counts never ask
                // for a point past the end.
                const int n = std::min(std::max((*counts)[i], 0), total - used);
                fitted.Add(n);
                used += n;
            }
            pen->GetLineStyle().Generate(points.GetData(), fitted.GetData(), int(fitted.GetSize()), closed, drawer,
                                         resolution);
        } else {
            pen->GetLineStyle().Generate(points.GetData(), int(points.GetSize()), closed, drawer, resolution);
        }
        // Flushing comes before PopBrush and before the flag is cleared, so whatever it still
        // draws takes the pen's fill and gets no outline.
        drawer.Flush();
        PopBrush();
    }
    m_drawingLine = false;
}

void CGDIContext::Polygon(const Q2DArrayPoint& points)
{
    CArray<int> counts;
    counts.Add(int(points.GetSize()));
    PolyPolygon(points, counts);
}

void CGDIContext::PolyPolygon(const Q2DPolyPolygon& polygons) { PolyPolygon(polygons.GetPoints(), polygons.GetCounts()); }

void CGDIContext::Rectangle(const CRect& rect)
{
    Q2DArrayPoint points(rect);
    points.AddClose();
    Polygon(points);
}

void CGDIContext::PolyPolygon(const Q2DArrayPoint& points, const CArray<int>& counts)
{
    if (points.IsEmpty() || counts.IsEmpty() || m_transforms.empty())
        return;
    CRect device = points.GetBBox();
    GetWorldTransform().ApplyToMaxRect(device);
    if (!ApplyClipping(device))
        return;
    const CPen* pen = GetPen();
    const bool outline = pen && !pen->IsNull();
    const bool behind = outline && pen->GetLineStyle().IsBehindFill();
    // Drawn first, the outline is covered where the fill that follows overlaps it; otherwise it
    // goes on top.
    if (behind)
        PolyPolyLine(points, counts);
    DrawPolyPolygon(points, counts, device);
    if (outline && !behind)
        PolyPolyLine(points, counts);
}

void CGDIContext::DrawPolyPolygon(const Q2DArrayPoint& points, const CArray<int>& counts, const CRect& rect)
{
    if (!m_device || rect.IsRectEmpty())
        return;
    // Shifts device coordinates so that the mask's pixel (0, 0) is the corner of rect: with rect
    // at (100, 50), device point (130, 60) falls on mask pixel (30, 10).
    Q2DLtPlanar local(GetWorldTransform());
    local += Q2DLtTranslate(-rect.left, -rect.top);
    CBitmapPtr mask;
    if (!m_allocator->CreateBitmap(mask, rect.Width(), rect.Height(), Kernel::PixelFormat_8, true, OriginType_TopDown))
        return;
    Intensity(*mask, points, counts, local);
    BlendNormal(*mask, rect);
}

void CGDIContext::Intensity(Kernel::CBaseBitmap& mask, const Q2DArrayPoint& points, const CArray<int>& counts,
                            const Q2DLtBase& transform)
{
    // Counts beyond the points are cut to what there is.
    CArray<int> fitted;
    int used = 0;
    const int total = int(std::min<INT_PTR>(points.GetSize(), INT_MAX));
    for (INT_PTR i = 0; i < counts.GetSize() && used < total; ++i) {
        // Cut in the same way as for strokes, since the rasteriser is given the counts but not the
        // number of points.
        const int n = std::min(std::max(counts[i], 0), total - used);
        fitted.Add(n);
        used += n;
    }
    // The fill mode is the rasteriser's process-wide state.
    CSingleLock lock(&g_csGDI, TRUE);
    const QuarnGDI::TagPolyFillMode previous = QuarnGDI::SetPolygonFillMode(GetFillMode());
    QuarnGDI::IPolyPolygon(&mask, points.GetData(), fitted.GetData(), int(fitted.GetSize()), transform,
                           GetDrawQuality());
    // Put back while the lock is still held; it is released only at the end of the scope.
    QuarnGDI::SetPolygonFillMode(previous);
}

void CGDIContext::BlendNormal(const Kernel::CBaseBitmap& mask, const CRect& rect)
{
    const CBrush* brush = GetBrush();
    if (!brush || !m_device)
        return;
    CRect area;
    area.IntersectRect(rect, mask.GetClipRect() + rect.TopLeft());
    area.IntersectRect(area, CRect(0, 0, m_device->Width(), m_device->Height()));
    if (area.IsRectEmpty())
        return;
    // The fill and transparency drawn for the area: world to the area's pixels.
    Q2DLtGeneral toArea(GetWorldTransform());
    toArea += Q2DLtTranslate(-area.left, -area.top);
    const auto colour = Sources::FillPixelSource(&brush->GetFill(), area.Size(), toArea, *m_allocator);
    const auto alpha = Sources::FillPixelSource(&brush->GetTransparency(), area.Size(), toArea, *m_allocator);
    if (colour.IsNone() || alpha.IsNone())
        return;
    // The offset tells where in the mask the area begins: a rect starting at x = -20 gives an area
    // from 0 and an offset of 20.
    Cmd::Video::CompositeFill(*m_device, *m_device, mask, area, area.TopLeft() - rect.TopLeft(), colour, alpha,
                              false);
}

bool CGDIContext::ApplyClipping(CRect& rect)
{
    rect.IntersectRect(rect, m_clip);
    return !rect.IsRectEmpty();
}

bool CGDIContext::RectVisible(const CRect& rect) const
{
    if (m_transforms.empty())
        return false;
    // The test uses the box of the transformed rectangle, so a rotated one can count as visible
    // when only a corner of its box touches the clip.
    CRect device = rect;
    GetWorldTransform().ApplyToMaxRect(device);
    device.IntersectRect(device, m_clip);
    return !device.IsRectEmpty();
}

void CGDIContext::PolyCurve(const Q2DPolyCurve& curve)
{
    // The clip has to be taken back to world coordinates below, so a transform without an inverse
    // draws no curve.
    if (!m_hasInverse || m_transforms.empty())
        return;
    // A reference into the stack: the emplace_back near the end may move the elements, so top must
    // not be read after it.
    const Q2DLtPlanar& top = GetWorldTransform();
    Q2DPolyPolygon flat;
    if (top.IsAffine()) {
        // Flattened at device resolution; what lies off the clip is not subdivided.
        CRect worldClip(m_clip);
        m_inverse.ApplyToMaxRect(worldClip);
        curve.ExpandToDevice(flat, GetDeviceCurveFlatness(), 0.0, &worldClip);
        PolyPolygon(flat);
        return;
    }
    // A perspective image: drawn only when the curve's box stays a convex quad.
    Q2DDblQuad quad(curve.GetBBox(nullptr, 4));
    quad.Transform(top.Matrix());
    if (!quad.IsConvex())
        return;
    // Device x = 1.5 is stored as 1125 and drawn back through 1/750 as 1.5, where a plain integer
    // point would lose the half pixel.
    Q2DLtPlanar up(top);
    up += Q2DLtScale(kPerspectiveUp, kPerspectiveUp);
    curve.ExpandApp(flat, nullptr, 4, 0, 16, nullptr);
    up.ApplyTo(flat.GetPoints());
    // The points are device pixels scaled up: drawn through the scale back,
    // which stands on the stack for this one shape.
    m_transforms.emplace_back(Q2DLtScale(1 / kPerspectiveUp, 1 / kPerspectiveUp));
    // The scale went straight onto the stack, not through PushWorldTransform, because the points
    // have already passed through the world transform and must not meet it twice.
    PolyPolygon(flat);
    // UpdateTransforms is not needed, as the cached inverse was left describing the real
    // transform.
    m_transforms.pop_back();
}

void CGDIContext::PolyPolyCurve(const Q2DPolyPolyCurve& curves)
{
    for (INT_PTR i = 0; i < curves.GetSize(); ++i)
        if (const Q2DPolyCurve* curve = curves.GetAt(i))
            PolyCurve(*curve);
}

void CGDIContext::TextOutW(const CPoint& origin, const CString& text, const CDWordArray& advances,
                           const CRect* lineRect, int)
{
    const LOGFONTW font = GetFont();
    std::wstring characters;
    for (int i = 0; i < text.GetLength(); ++i)
        characters += wchar_t(text[i]);
    const int count = int(std::min<INT_PTR>(characters.size(), advances.GetSize()));
    // A long line (a crawl) runs far past the frame: only the glyphs from
    // the first to the last near it are outlined. A glyph's ink stays within
    // an em of its advance's cell.
    int first = 0, end = count;
    CPoint from = origin;
    const LONG em = std::abs(font.lfHeight);
    // A zero height gives no em to judge nearness by, so the whole text is then outlined.
    if (em > 0 && count > 1) {
        // Far out of the coordinate range counts as not near.
        const auto nearFrame = [&](long long x, LONG advance) {
            constexpr long long kFar = 1LL << 29;
            // With each term held to 2^29, the inflated cell reaches at most 3 * 2^29 = 1610612736
            // sideways, which fits in a LONG.
            if (x < -kFar || x > kFar || advance < -kFar || advance > kFar || em > kFar)
                return false;
            CRect cell(LONG(x), origin.y, LONG(x + advance), origin.y);
            cell.NormalizeRect();
            // The cell starts as a line on the baseline. For x = 100, advance 30, em 40 and
            // baseline 200 it grows to (60, 120, 170, 280); a negative advance is put in order
            // first.
            cell.InflateRect(em, 2 * em);
            return RectVisible(cell);
        };
        long long x = origin.x;
        first = count;
        for (int i = 0; i < count; ++i) {
            // The stored DWORD is taken as signed, so an advance can step back.
            const LONG advance = LONG(advances[i]);
            if (nearFrame(x, advance)) {
                if (first == count) {
                    first = i;
                    from.x = LONG(x);
                }
                // Glyphs between two near ones are kept too, so the run stays whole: near glyphs
                // 3, 4 and 7 give first = 3 and end = 8.
                end = i + 1;
            }
            // Summed in 64 bits, as a long line's total may exceed a LONG.
            x += advance;
        }
    }
    Q2DPolyCurve outlines;
    if (first < end)
        QuarnGDI::GetTextOutlines(font, from, characters.c_str() + first, end - first, advances.GetData() + first,
                                  outlines);
    // The contours fill together: a glyph's inner contours wind against its
    // outer one and so cut its counters out.
    PushFillMode(QuarnGDI::PolyFill_Winding);
    PolyCurve(outlines);
    QuarnGDI::FontMetrics metrics;
    // The bars span the line rectangle and do not depend on the glyphs kept, so they are drawn
    // even when no glyph was outlined.
    if (lineRect && (font.lfUnderline || font.lfStrikeOut) && GetOutlineTextMetrics(metrics)) {
        if (font.lfUnderline) {
            // The position is subtracted: with origin.y = 100, position -3 and size 2 the bar runs
            // from 103 to 105, under the baseline.
            const int top = origin.y - metrics.underscorePosition;
            Rectangle(CRect(lineRect->left, top, lineRect->right, top + metrics.underscoreSize));
        }
        if (font.lfStrikeOut) {
            const int top = origin.y - metrics.strikeoutPosition;
            Rectangle(CRect(lineRect->left, top, lineRect->right, top + metrics.strikeoutSize));
        }
    }
    PopFillMode();
}

bool CGDIContext::GetOutlineTextMetrics(QuarnGDI::FontMetrics& metrics) const
{
    LOGFONTW font = GetFont();
    // INT_MIN has no magnitude as an int: it counts as the largest one.
    const double height = Magnitude(font.lfHeight);
    // A height of 2048 gives s = 2: the font is measured at 1024 with its width halved, and an
    // ascent of 900 comes back as 1800. Up to 1024, s is 1 and nothing changes.
    const double s = height > kTallestFont ? height / kTallestFont : 1.0;
    font.lfHeight = LONG(std::trunc((font.lfHeight == INT_MIN ? -double(INT_MAX) : double(font.lfHeight)) / s));
    font.lfWidth = LONG(std::trunc((font.lfWidth == INT_MIN ? -double(INT_MAX) : double(font.lfWidth)) / s));
    if (!QuarnGDI::GetFontMetrics(font, metrics))
        return false;
    auto scaled = [s](int v) { return int(std::trunc(v * s)); };
    metrics.strikeoutPosition = scaled(metrics.strikeoutPosition);
    metrics.strikeoutSize = scaled(metrics.strikeoutSize);
    metrics.underscorePosition = scaled(metrics.underscorePosition);
    metrics.underscoreSize = scaled(metrics.underscoreSize);
    metrics.ascent = scaled(metrics.ascent);
    metrics.descent = scaled(metrics.descent);
    metrics.emHeight = scaled(metrics.emHeight);
    return true;
}

void CGDIContext::ClearChequerboard(int size)
{
    // Bitmaps of another depth are left untouched.
    if (m_device && m_device->GetBitsPerPixel() == 32)
        Cmd::Video::FillChequerboard(*m_device, RGB(255, 255, 255), RGB(0xC0, 0xC0, 0xC0), size);
}

} // namespace QuarnAV
