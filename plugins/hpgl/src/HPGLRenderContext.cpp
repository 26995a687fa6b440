/*
 * Turns the vector drawing of a page into pen movements for a plotter file. Curves are flattened
 * to points, and polygons and polylines meet in one plotting routine, which chooses a pen for the
 * current line or fill colour, lifts it to the first point and draws to the rest; without a file
 * it does nothing. Points go from document units with y downwards to inches with y upwards. The
 * settings must outlive the context, which keeps only a pointer to them.
 */
#include <QuarnHPGL/HPGLFile.h>
#include <QuarnHPGL/HPGLRenderContext.h>

#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>

#include <Q2DCurve.h>
#include <Q2DDblPoint.h>

#include <cmath>

namespace QuarnHPGL {

namespace {

constexpr double kDocumentUnitsPerInch = 72000.0;

// The colour a pen or brush draws with; black for what has no single colour.
bool SolidColour(const QuarnGDI::CFill* pFill, COLORREF& colour)
{
    if (pFill == nullptr || !pFill->IsSolid())
        return false;
    colour = static_cast<const QuarnGDI::CFillSolid*>(pFill)->GetRGB() & 0xFFFFFF;
    return true;
}

// Squared distance in RGB, enough for comparing: black to RGB(153, 102, 51) is 23409 + 10404 +
// 2601 = 36414.
int Distance(COLORREF a, COLORREF b)
{
    const int r = GetRValue(a) - GetRValue(b);
    const int g = GetGValue(a) - GetGValue(b);
    const int bl = GetBValue(a) - GetBValue(b);
    return r * r + g * g + bl * bl;
}

} // namespace

// What the page shows is what the host draws: its rectangle is the device's.
CHPGLRenderContext::CHPGLRenderContext(CHPGLSettings* pSettings, const CSize& pageSize)
    : QuarnGDI::CVectorRC(CRect(CPoint(0, 0), pageSize)), m_pageWidth(pageSize.cx), m_pageHeight(pageSize.cy), m_pSettings(pSettings)
{
}

CHPGLRenderContext::~CHPGLRenderContext() = default;

// On a page 720000 units high, the point (72000, 0) becomes (1, 10) inches; with a page also
// 720000 wide and its centre as origin, (-4, 5).
Q2DDblPoint CHPGLRenderContext::ToPlotter(const POINT& point) const
{
    double x = point.x;
    double y = static_cast<double>(m_pageHeight) - point.y;
    // The page's centre on the plotter origin.
    if (m_pSettings->origin == OriginPageCentre) {
        x -= m_pageWidth / 2;
        y -= m_pageHeight / 2;
    }
    return Q2DDblPoint(x / kDocumentUnitsPerInch, y / kDocumentUnitsPerInch);
}

// Returns a pen number from 1, or 0 when no pen's colour name is in the colour table. RGB(200, 0,
// 0) is 3025 from red and 40000 from black, so a red pen wins over a black one.
int CHPGLRenderContext::FindBestPen(COLORREF colour, double lineWidth) const
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < kPenCount; ++i) {
        const CHPGLPen& pen = m_pSettings->pens[i];
        const auto found = m_pSettings->colours.find(pen.colourName);
        if (found == m_pSettings->colours.end())
            continue;
        const int distance = Distance(colour, found->second);
        if (best < 0 || distance < bestDistance
            || (distance == bestDistance
                && std::fabs(lineWidth - pen.width) < std::fabs(lineWidth - m_pSettings->pens[best].width))) {
            best = i;
            bestDistance = distance;
        }
    }
    return best + 1;
}

void CHPGLRenderContext::SelectBestPen()
{
    const QuarnGDI::CGDIPen& pen = CurrentPen();
    const QuarnGDI::CLineStyle* pStyle = pen.GetLineStyle();
    const bool hasLine = pStyle != nullptr && !pStyle->IsNone();
    // Text outlines and shapes without a line are plotted in the colour of
    // their fill, which is what shows of them.
    COLORREF colour = 0;
    // When neither pen nor brush is solid, colour keeps its 0 and black is looked for.
    if (!(hasLine && SolidColour(pen.GetFill(), colour)))
        SolidColour(CurrentBrush().GetFill(), colour);
    const double width = hasLine ? pStyle->GetWidth() : 0.0;
    m_pFile->SelectPen(FindBestPen(colour, width));
}

void CHPGLRenderContext::Plot(const Q2DArrayPoint& points, bool closed)
{
    const INT_PTR count = points.GetSize();
    if (count < 2 || m_pFile == nullptr)
        return;
    SelectBestPen();
    Q2DDblPoint at = ToPlotter(points[0]);
    m_pFile->PenUp(at.x, at.y);
    for (INT_PTR i = 1; i < count; ++i) {
        at = ToPlotter(points[i]);
        m_pFile->PenDown(at.x, at.y);
    }
    // A polygon given as A, B, C is closed by a line back to A; one given as A, B, C, A already
    // ends there.
    if (closed && points[count - 1] != points[0]) {
        at = ToPlotter(points[0]);
        m_pFile->PenDown(at.x, at.y);
    }
}

void CHPGLRenderContext::Curve(const Q2DCurve& curve)
{
    // The curve resolution is the largest distance allowed between the curve
    // and its flattened lines.
    const double tolerance = std::max(1.0, m_pSettings->curveResolution * kDocumentUnitsPerInch);
    Q2DArrayPoint points;
    // A resolution of 0.001 inch gives a tolerance of 72 document units, and one of 0 gives 1
    // unit.
    curve.ExpandAdaptive(points, tolerance);
    if (curve.IsClosed())
        Polygon(points);
    else
        PolyLine(points);
}

void CHPGLRenderContext::Polygon(const Q2DArrayPoint& points)
{
    Plot(points, true);
}

void CHPGLRenderContext::PolyPolygon(const Q2DArrayPoint& points, const CArray<int>& counts)
{
    // SelectBestPen uses m_pFile without a test, so the test comes first.
    if (m_pFile != nullptr && points.GetSize() >= 2)
        SelectBestPen();
    QuarnGDI::CVectorRC::PolyPolygon(points, counts);
}

void CHPGLRenderContext::PolyLine(const Q2DArrayPoint& points)
{
    Plot(points, false);
}

} // namespace QuarnHPGL
