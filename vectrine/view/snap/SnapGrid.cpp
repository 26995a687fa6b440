/*
 * Stores the snap grid's settings and draws the grid as dots or lines. Draw cuts the spread to the
 * visible area, turns a minimum screen distance into document units and has each slice choose its
 * first line, line count and spacing; DrawDots or DrawLines then paints from those numbers.
 * Painting is done in device pixels, so marks stay one pixel wide at every zoom. Loading goes
 * through temporaries and replaces the stored settings only once all values have been read.
 */
#include "view/snap/SnapGrid.h"
#include "model/settings/SettingsNames.h"

#include "model/stdobj/StdObjects.h"

#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/TransformSession.h>

#include <algorithm>
#include <cmath>

// The versionable flag lets the archive hand older schemas to Serialize instead of refusing them.
// The number here and kCurrentSchema must change together.
IMPLEMENT_SERIAL(CSnapGrid, CObject, VERSIONABLE_SCHEMA | 2)

CSnapGrid& CSnapGrid::Default()
{
    // Built on the first call and returned by reference, so a change made through it is seen by
    // later callers.
    static CSnapGrid grid;
    return grid;
}

namespace {

constexpr UINT kCurrentSchema = 2;
// Dashed lines: this many pixels drawn, then as many left.
constexpr int kDash = 3;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3. Pixel positions therefore step evenly across zero.
int RoundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

} // namespace

CSnapGrid::CSnapGrid() = default;

// CObject cannot be copied, so its part is default-constructed and the assignment copies the
// fields. A new field has to be added there to be copied at all.
CSnapGrid::CSnapGrid(const CSnapGrid& other) : CObject(), CConfigurableFromRegistry()
{
    *this = other;
}

CSnapGrid& CSnapGrid::operator=(const CSnapGrid& other)
{
    m_horizontal = other.m_horizontal;
    m_vertical = other.m_vertical;
    m_nMajorPeriod[0] = other.m_nMajorPeriod[0];
    m_nMajorPeriod[1] = other.m_nMajorPeriod[1];
    m_bVisible = other.m_bVisible;
    m_nFlag = other.m_nFlag;
    m_dwStyle = other.m_dwStyle;
    m_colour = other.m_colour;
    return *this;
}

CString CSnapGrid::GetKeyName() const
{
    return SettingsNames::SnapGrid::kSection;
}

CString CSnapGrid::GetValueName() const
{
    return SettingsNames::SnapGrid::kValue;
}

// Style, colour and major periods keep their values. The grid ends up hidden, whereas a newly
// constructed one is visible.
void CSnapGrid::SetDefaults()
{
    m_horizontal.SetDefaults();
    m_vertical.SetDefaults();
    m_bVisible = FALSE;
}

void CSnapGrid::SetOrigin(int x, int y)
{
    m_horizontal.SetOrigin(x);
    m_vertical.SetOrigin(y);
}

int CSnapGrid::GetMajorPeriod(int axis) const
{
    // The floor of 1 also keeps the modulo in DrawLines from dividing by zero.
    return std::max(1, m_nMajorPeriod[axis == Vertical ? 1 : 0]);
}

// The default colour's channels 180, 180 and 190 become 216, 216 and 228. Channels of 200 and
// above all end at 240.
COLORREF CSnapGrid::GetMinorColour() const
{
    auto lighter = [](int channel) { return static_cast<BYTE>(std::min(240, static_cast<int>(channel * 1.2))); };
    return RGB(lighter(GetRValue(m_colour)), lighter(GetGValue(m_colour)), lighter(GetBValue(m_colour)));
}

// Major periods are not part of the stream, so loading leaves them alone. The reading order must
// match the writing order exactly.
void CSnapGrid::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_horizontal.Serialize(ar);
        m_vertical.Serialize(ar);
        ar << static_cast<BYTE>(m_bVisible ? 1 : 0);
        ar << static_cast<DWORD>(m_colour) << static_cast<DWORD>(m_dwStyle);
        return;
    }
    // Read whole before anything changes: a damaged value leaves the grid as
    // it was, and the caller falls back to the defaults.
    CSnapGridSlice horizontal(Horizontal), vertical(Vertical);
    horizontal.Serialize(ar);
    vertical.Serialize(ar);
    BYTE visible = 0;
    ar >> visible;
    if (!horizontal.IsUsable() || !vertical.IsUsable())
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    // A value read through the object table carries its schema; the registry
    // keeps the bare form, where one written before colour and style ends here.
    UINT schema = ar.GetObjectSchema();
    if (schema == static_cast<UINT>(-1))
        schema = ar.GetAvailableBound() == 0 ? 1 : kCurrentSchema;
    // Start from the current values, so a schema 1 value, which has neither, keeps the grid's
    // colour and style.
    DWORD colour = m_colour, style = m_dwStyle;
    if (schema >= 2)
        ar >> colour >> style;
    m_horizontal = horizontal;
    m_vertical = vertical;
    m_bVisible = visible != 0;
    m_colour = colour;
    m_dwStyle = style;
}

// Maps a horizontal run of one screen inch back through the inverse transform and takes a tenth of
// its length. At 96 dpi and 10 document units a pixel that is 960 units, so the minimum is 96.
// Using the length keeps the result right when the view is rotated.
double CSnapGrid::GetMinimumDrawDistance(const QuarnGDI::CRenderContextStack& stack)
{
    const CSize dpi = StdObj::GetScreenDpi();
    const Q2DLtGeneral toDocument = stack.GetDeviceTransform().GetInverse();
    // The length of the screen's inch along x, in document units.
    const double x = toDocument.GetM11() * dpi.cx;
    const double y = toDocument.GetM21() * dpi.cx;
    return std::hypot(x, y) * kMinimumInches;
}

void CSnapGrid::Draw(QuarnGDI::CRenderContextStack* pStack, const CRect& spreadRect) const
{
    if (pStack == nullptr || !m_bVisible || pStack->GetDrawMode() != 0 || pStack->GetContext() == nullptr)
        return;
    CRect area = pStack->GetVisibleRect();
    if (!area.IntersectRect(area, spreadRect))
        return;
    const double minimum = GetMinimumDrawDistance(*pStack);
    double first[2], spacing[2];
    int count[2];
    // Index 0 of the arrays holds positions along x, index 1 those along y. Either slice failing
    // means nothing is drawn.
    if (!m_horizontal.GetDrawSpacing(area.left, area.right, minimum, m_horizontal.GetDisplayUnitLength(), first[0],
                                     count[0], spacing[0]) ||
        !m_vertical.GetDrawSpacing(area.top, area.bottom, minimum, m_vertical.GetDisplayUnitLength(), first[1],
                                   count[1], spacing[1]))
        return;
    if ((m_dwStyle & StyleMask) == 0)
        DrawDots(*pStack, first, count, spacing);
    else
        DrawLines(*pStack, area, first, count, spacing);
}

void CSnapGrid::DrawDots(QuarnGDI::CRenderContextStack& stack, const double first[2], const int count[2],
                         const double spacing[2]) const
{
    // Taken before the session below changes the stack's transform; the points are mapped with
    // this copy.
    const Q2DLtGeneral toDevice = stack.GetDeviceTransform();
    // Drawn in device pixels, one pixel a point.
    QuarnGDI::CTransformSession pixels(&stack, toDevice.GetInverse());
    const QuarnGDI::CFillSolid fill(m_colour);
    QuarnGDI::CBrushSession brush(&stack, &fill, nullptr);
    QuarnGDI::CPenSession pen(&stack, nullptr, nullptr, nullptr);
    for (int row = 0; row < count[1]; ++row) {
        for (int column = 0; column < count[0]; ++column) {
            Q2DDblPoint point(first[0] + column * spacing[0], first[1] + row * spacing[1]);
            toDevice.ApplyTo(point);
            const int x = RoundHalfUp(point.x), y = RoundHalfUp(point.y);
            stack.DrawRectangle(CRect(x, y, x + 1, y + 1));
        }
    }
}

void CSnapGrid::DrawLines(QuarnGDI::CRenderContextStack& stack, const CRect& area, const double first[2],
                          const int count[2], const double spacing[2]) const
{
    const Q2DLtGeneral toDevice = stack.GetDeviceTransform();
    CRect device = area;
    // Under rotation the area maps to a slanted shape; its bounding rectangle gives the lines
    // their ends.
    toDevice.ApplyToMaxRect(device);
    device.NormalizeRect();
    QuarnGDI::CTransformSession pixels(&stack, toDevice.GetInverse());
    const QuarnGDI::CFillSolid minor(GetMinorColour());
    const QuarnGDI::CFillSolid major(m_colour);
    QuarnGDI::CPenSession pen(&stack, nullptr, nullptr, nullptr);
    const bool solid = (m_dwStyle & StyleSolid) != 0;

    // One pixel wide, across (horizontal lines) or down (vertical lines).
    auto drawLine = [&](bool horizontal, int at) {
        const int from = horizontal ? device.left : device.top;
        const int to = horizontal ? device.right : device.bottom;
        // A solid line's step is its whole length, so the loop runs once; an empty range never
        // enters it, so the step cannot be zero. Dashes advance 6 pixels: 0 to 2 drawn, 3 to 5
        // left, with the last dash cut at the edge.
        for (int start = from; start < to; start += solid ? to - from : 2 * kDash) {
            const int end = solid ? to : std::min(to, start + kDash);
            stack.DrawRectangle(horizontal ? CRect(start, at, end, at + 1) : CRect(at, start, at + 1, end));
        }
    };
    // Horizontal lines first, then vertical ones, which paint over them at the crossings.
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const int axis = horizontal ? 1 : 0;  // horizontal lines step down the vertical slice
        const int period = GetMajorPeriod(horizontal ? Horizontal : Vertical);
        for (int i = 0; i < count[axis]; ++i) {
            const double at = first[axis] + i * spacing[axis];
            // The period counts drawn lines, not snap steps. With spacing 125 and period 5, the
            // line at 625 has index 5 and is major, the one at 500 has index 4 and is minor.
            // Negative multiples also leave remainder 0.
            const bool isMajor = RoundHalfUp(at / spacing[axis]) % period == 0;
            // Only the coordinate across the line is used after mapping.
            Q2DDblPoint point(horizontal ? area.left : at, horizontal ? at : area.top);
            toDevice.ApplyTo(point);
            QuarnGDI::CBrushSession brush(&stack, isMajor ? &major : &minor, nullptr);
            drawLine(horizontal, RoundHalfUp(horizontal ? point.y : point.x));
        }
    }
}
