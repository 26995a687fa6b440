/*
 * Picks the library fill by the older style's flags and dynamic type, and lays gradient controls
 * out on the default control rectangle. ReadOldFillStyle takes a style from the archive, passes it
 * to ConvertOldFillStyle and deletes it afterwards. Both gradient kinds get their stops from
 * ConvertStops, which reverses their order.
 */
#include "model/tables/legacy/ConvertOldFills.h"

#include "model/base/Angles.h"
#include "model/tables/oldstyles/OldFillStyles.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtRotate.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>

namespace {

// Older percentages (100 the full colour) as the library's tints.
double TintOf(int percent)
{
    // 100 becomes 0, the untinted colour; 30 becomes 70.
    return 100 - percent;
}

// The stops from the last to the first, positions mirrored into hundredths
// of a percent.
void ConvertStops(const CFsGraduated& style, QuarnGDI::CFillGradient& fill)
{
    fill.Clear();
    for (int i = style.GetInkCount() - 1; i >= 0; --i) {
        const QuarnGDI::CRGBColour colour(style.GetInkColour(i), nullptr, TintOf(style.GetShade(i)));
        // Walking backwards while mirroring keeps rising positions rising: stops at 0, 30 and 100
        // come out as 0, 7000 and 10000.
        fill.Add(QuarnGDI::CColourIntPair(colour, ::MulDiv(100 - style.GetPosition(i), 10000, 100)));
    }
}

} // namespace

QuarnGDI::CFill* ConvertOldFillStyle(const CFsBase& style)
{
    if (style.IsNone())
        return new QuarnGDI::CFillNone;
    if (style.IsSolid())
        return new QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(style.GetInkColour(0), nullptr, TintOf(style.GetIntensity())));
    const CRect box = QuarnGDI::CFill::GetDefaultControlRect();
    if (const auto* linear = dynamic_cast<const CFsLinear*>(&style)) {
        auto* fill = new QuarnGDI::CFillLinear;
        // The box is turned about its centre by the negated angle, so that the gradient runs along
        // x. The middles of the turned extent's left and right sides, turned back, are then the
        // controls.
        const Q2DLtGeneral g(box.CenterPoint(), Q2DLtRotate(static_cast<int>(NormaliseAngle(36000 - linear->GetAngle()))));
        CRect r = box;
        g.ApplyToMaxRect(r);
        const int y = r.top + (r.bottom - r.top) / 2;
        const Q2DLtGeneral back = g.GetInverse();
        Q2DDblPoint start(r.left, y), end(r.right, y);
        back.ApplyTo(start);
        back.ApplyTo(end);
        fill->SetControls(start, end);
        ConvertStops(*linear, *fill);
        return fill;
    }
    if (const auto* radial = dynamic_cast<const CFsRadial*>(&style)) {
        auto* fill = new QuarnGDI::CFillRadial;
        CPoint centre;
        int radius = 0;
        radial->GetGeometry(box, centre, radius);
        // The second control lies one radius to the right of the centre; the sum is made in double
        // so that it cannot overflow an int.
        fill->SetControls(Q2DDblPoint(centre.x, centre.y), Q2DDblPoint(double(centre.x) + radius, centre.y));
        ConvertStops(*radial, *fill);
        return fill;
    }
    return new QuarnGDI::CFillNone;
}

void ReadOldFillStyle(CArchive& ar, std::unique_ptr<QuarnGDI::CFill>& target)
{
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CFsBase));
    if (pObject == nullptr)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // The style is converted and dropped: one the archive names again would
    // be read after it was deleted, so only a first reading is taken.
    if (!ar.IsUnsharedRead(pObject))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    const std::unique_ptr<CFsBase> style(static_cast<CFsBase*>(pObject));
    // The conversion is finished before reset runs, so a throw leaves the old target in place.
    target.reset(ConvertOldFillStyle(*style));
}
