/*
 * Draws an outline as a solid extruded across the page. Draw first renders the front face alone
 * and takes its mean colour, then paints a second bitmap with the back face, the visible sides
 * from far to near and the front on top. The result is kept with the resolution it was asked for.
 * The setters here, and SetParameters in the base when something differs, call Changed, which
 * drops it.
 */
#include <Quarn3dApplet/Effects.h>

#include <Q2DLtGeneral.h>
#include <Q2DOutline.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Q3dApplet {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// One visible side: an edge of the outline followed by the same edge moved along the extrusion.
// The order is how far the edge's midpoint lies along the extrusion, and the light is the factor
// for the base colour.
struct Side
{
    Q2DArrayPoint quad;
    double order;
    double light;
};

// The mean colour of what is drawn, weighted by its alpha (grey when nothing is).
COLORREF MeanColour(const QuarnGDI::CLtBitmap& bitmap)
{
    double r = 0, g = 0, b = 0, total = 0;
    for (LONG y = 0; y < bitmap.Height(); ++y)
        for (LONG x = 0; x < bitmap.Width(); ++x) {
            const DWORD p = bitmap.GetPixel(x, y);
            const double a = double(p >> 24);
            r += a * ((p >> 16) & 0xFF);
            g += a * ((p >> 8) & 0xFF);
            b += a * (p & 0xFF);
            total += a;
        }
    // An empty bitmap has no weight to divide by.
    if (total <= 0)
        return RGB(128, 128, 128);
    return RGB(BYTE(std::lround(r / total)), BYTE(std::lround(g / total)), BYTE(std::lround(b / total)));
}

COLORREF Lit(COLORREF colour, double light)
{
    // At light 0.35 a channel of 200 becomes 70.
    auto channel = [light](int v) { return BYTE(std::clamp(std::lround(v * light), 0L, 255L)); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

} // namespace

// A grey fill is set from the start, so that Draw has a brush even before SetFill is called.
Effects::Effects() : m_fill(std::make_unique<QuarnGDI::CFillSolid>(RGB(128, 128, 128))) {}

Effects::~Effects() = default;

void Effects::Changed()
{
    m_drawn = nullptr;
    m_drawnDpi = 0;
}

void Effects::SetOutline(const Q2DPolyPolyCurve& outline, const CRect& rect)
{
    m_outline = outline;
    m_rect = rect;
    Changed();
}

void Effects::SetFill(const QuarnGDI::CFill& fill)
{
    // The effect owns a clone, so the caller's fill need not outlive the call.
    m_fill.reset(fill.Clone());
    Changed();
}

void Effects::SetTransparency(const QuarnGDI::CFill* transparency)
{
    m_transparency.reset(transparency ? transparency->Clone() : nullptr);
    Changed();
}

CRect Effects::GetBBox() const
{
    if (m_outline.GetSize() == 0)
        return CRect(0, 0, 0, 0);
    const CRect front = m_outline.GetBBox();
    double dx = 0, dy = 0;
    m_parameters.GetExtrusion(dx, dy);
    // Moved in 64 bits and held to the coordinate range: an outline at the
    // range's edge must not wrap round.
    const auto moved = [](LONG v, double d) {
        // A shift that is not finite counts as none, and the clamp keeps llround within its range.
        // At the default depth of 14400 and direction of 315 degrees both shifts round to 10182,
        // so a front from 0 to 72000 gets a back from 10182 to 82182.
        const long long step = std::isfinite(d) ? std::llround(std::clamp(d, -4.0e9, 4.0e9)) : 0;
        return LONG(std::clamp<long long>(v + step, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
    };
    const CRect back(moved(front.left, dx), moved(front.top, dy), moved(front.right, dx), moved(front.bottom, dy));
    CRect box;
    // UnionRect ignores empty rectangles, so a front with no width or no height gives an empty
    // box, and Draw then returns null.
    box.UnionRect(front, back);
    return box;
}

Kernel::CPtr<QuarnGDI::CLtBitmap> Effects::Draw(int dpi)
{
    if (m_drawn && m_drawnDpi == dpi)
        return m_drawn;
    const CRect box = GetBBox();
    if (box.IsRectEmpty())
        return nullptr;
    // PixelSize may lower dpi. The cache is keyed by the value asked for, or a repeated call at a
    // large size would never match it.
    const int asked = dpi;
    const CSize size = PixelSize(box, dpi);

    // The front face alone first: the sides take its mean colour.
    QuarnGDI::CAlphaBitmapRC frontRC;
    if (!frontRC.Create(size, box))
        return nullptr;
    {
        QuarnGDI::CRenderContextStack stack(&frontRC);
        stack.PushBrush(m_fill.get(), m_transparency.get());
        stack.PushPen(nullptr, nullptr, nullptr);
        stack.DrawPolyPolyCurve(m_outline);
        stack.PopPen();
        stack.PopBrush();
    }
    Kernel::CPtr<QuarnGDI::CLtBitmap> front;
    front.Attach(frontRC.GetAlphaBitmap());
    if (!front)
        return nullptr;
    const COLORREF base = MeanColour(*front);

    double dx = 0, dy = 0;
    m_parameters.GetExtrusion(dx, dy);
    const double elevation = std::clamp(m_parameters.GetLightElevation(), 0.0, 90.0) * kDegrees;
    const double angle = m_parameters.GetLightAngle() * kDegrees;
    // The light's direction on the page, with y turned over because page coordinates run down. The
    // default angle of 135 and elevation of 45 degrees give (-0.5, -0.5), from the upper left. At
    // an elevation of 90 both parts are practically 0 and the sides get ambient light alone.
    const double lx = std::cos(elevation) * std::cos(angle), ly = -std::cos(elevation) * std::sin(angle);
    const double ambient = std::clamp(m_parameters.GetAmbient(), 0.0, 1.0);

    // Every edge of every ring gives a side; those whose outer side faces
    // along the extrusion show. The ring's winding says which side is outer.
    Q2DOutline outline;
    m_outline.ExpandAdaptive(outline, 20.0);
    std::vector<Side> sides;
    for (INT_PTR i = 0; i < outline.GetSize(); ++i) {
        const Q2DPolyPolygon* rings = outline.GetAt(i);
        for (INT_PTR r = 0; r < rings->GetPolygonCount(); ++r) {
            Q2DArrayPoint ring;
            rings->GetPolygon(r, ring);
            const INT_PTR n = ring.GetSize();
            if (n < 2)
                continue;
            // Sums to twice the signed area, of which only the sign is used. The square (0,0),
            // (10,0), (10,10), (0,10) gives 200, so outward is 1 and its top edge gets the normal
            // (0, -1), up the page.
            double area = 0;
            for (INT_PTR k = 0; k < n; ++k) {
                const CPoint& a = ring[k];
                const CPoint& b = ring[(k + 1) % n];
                area += double(a.x) * b.y - double(b.x) * a.y;
            }
            const double outward = area > 0 ? 1.0 : -1.0;
            for (INT_PTR k = 0; k < n; ++k) {
                const CPoint a = ring[k];
                const CPoint b = ring[(k + 1) % n];
                const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
                const double length = std::hypot(ex, ey);
                // Repeated points make an edge without a direction, and the normal below divides
                // by its length.
                if (length <= 0)
                    continue;
                // Page coordinates have y down: a ring of positive area runs
                // clockwise on the page, with its outside at (ey, -ex).
                const double nx = outward * ey / length, ny = -outward * ex / length;
                // An edge parallel to the extrusion gives 0 and is left out, as its side would
                // have no area. At depth 0 the product is 0 throughout, and no sides are made.
                if (nx * dx + ny * dy <= 0)
                    continue;
                Side side;
                side.quad.Add(a);
                side.quad.Add(b);
                side.quad.Add(CPoint(int(std::lround(b.x + dx)), int(std::lround(b.y + dy))));
                side.quad.Add(CPoint(int(std::lround(a.x + dx)), int(std::lround(a.y + dy))));
                side.order = ((a.x + b.x) * dx + (a.y + b.y) * dy) / 2;
                // With ambient 0.35 and the default light, a side facing left has n . L = 0.5 and
                // gets 0.35 + 0.65 * 0.5 = 0.675. A side turned away from the light stays at 0.35.
                side.light = ambient + (1 - ambient) * std::max(0.0, nx * lx + ny * ly);
                sides.push_back(side);
            }
        }
    }
    // The farthest along the extrusion come first, so that nearer sides cover them. Ties keep the
    // order of the outline: in the square above, moved by (10, 10), the right and bottom edges
    // both have order 150.
    std::stable_sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) { return a.order > b.order; });

    QuarnGDI::CAlphaBitmapRC target;
    if (!target.Create(size, box))
        return nullptr;
    {
        QuarnGDI::CRenderContextStack stack(&target);
        stack.PushPen(nullptr, nullptr, nullptr);
        // The back face in the sides' darkest light closes the seams between them.
        QuarnGDI::CFillSolid back(Lit(base, ambient));
        stack.PushBrush(&back, m_transparency.get());
        // Transform changes the curve it is called on, so the back face is made from a copy and
        // m_outline stays in place.
        Q2DPolyPolyCurve moved(m_outline);
        moved.Transform(Q2DLtGeneral(1, 0, dx, 0, 1, dy));
        stack.DrawPolyPolyCurve(moved);
        stack.PopBrush();
        for (const Side& side : sides) {
            QuarnGDI::CFillSolid fill(Lit(base, side.light));
            stack.PushBrush(&fill, m_transparency.get());
            stack.DrawPolygon(side.quad);
            stack.PopBrush();
        }
        // The front was rendered at this same size and box, so it lies over the target pixel for
        // pixel.
        stack.DrawBitmap(*front, box);
        stack.PopPen();
    }
    m_drawn.Attach(target.GetAlphaBitmap());
    m_drawnDpi = asked;
    return m_drawn;
}

} // namespace Q3dApplet
