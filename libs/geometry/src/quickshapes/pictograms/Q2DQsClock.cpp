// The clock face with its hands (the tool's kind 14).
#include "quickshapes/Q2DQsKinds.h"
#include "quickshapes/Q2DQsBuild.h"
#include "Q2DFixedAngle.h"
#include "Q2DArrayPoint.h"

using namespace Q2DQs;

namespace {

// Draws a clock face as one member: two ellipses for the rim, twelve hour marks, and a single
// outline for both hands. Each handle is a share of a full turn, the first for the short hand and
// the second for the long one. BuildCurves turns them into angles, gets the ends from HandTip and
// joins those round a small hub.
const Q2DQuickShapeHandleSpec kClockHandles[] = {
    { 60, 15 },
    { 60, 42 },
};

// The tip of a hand at angle on the ellipse of radii (rx, ry), taken from
// the library's point list of that ellipse.
CPoint HandTip(int rx, int ry, int angle, CPoint centre)
{
    Q2DArrayPoint points;
    points.AppendEllipse(rx, ry, 0, 36000, -1, centre.x, centre.y);
    const int count = static_cast<int>(points.GetSize());
    if (count == 0)
        return centre;
    int i = MulDiv(count - 1, angle, 36000);
    if (i > 90)
        ++i;
    // A full turn can run past the list and falls back to the first point: with 181 points, angle
    // 36000 gives 180, then 181, then 0.
    if (i >= count || i < 0)
        i = 0;
    return points[i];
}

class ClockKind : public Q2DQuickShapeKind {
public:
    ClockKind() : Q2DQuickShapeKind(kClockHandles, 2, true, true) {}

    void BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const override;
};

void ClockKind::BuildCurves(const CRect &rect, const Q2DQuickShapeHandles &hs, Q2DPolyPolyCurve &out) const
{
    const Box k(rect);
    const CPoint c(k.cx(), k.cy());
    const CPoint centre = rect.CenterPoint();
    auto* pMember = new Q2DPolyCurve;
    pMember->Add(MakeEllipseCurve(k.W / 2, k.H / 2, centre.x, centre.y));
    pMember->Add(MakeEllipseCurve(MulDiv(7, k.W, 16), MulDiv(7, k.H, 16), centre.x, centre.y));
    for (int mark = 230; mark < 36000; mark += 3000) {
        auto* pMark = new Q2DCurve;
        AppendClockArc(*pMark, MulDiv(17, k.W, 40), MulDiv(17, k.H, 40), Q2DNormaliseAngle(mark - 430), 400, c.x, c.y);
        // Runs backwards so that the sides of the mark do not cross. The angle is wider because
        // the radius is smaller: 15 x 460 is close to 17 x 400, so the width stays about even.
        AppendClockArc(*pMark, MulDiv(15, k.W, 40), MulDiv(15, k.H, 40), Q2DNormaliseAngle(mark), -460, c.x, c.y);
        pMark->AddClose();
        pMember->Add(pMark);
    }
    const int ha = MulDiv(36000, hs.V(0), hs.M(0)), ma = MulDiv(36000, hs.V(1), hs.M(1));
    const CPoint hourTip = HandTip(MulDiv(5, k.W, 18), MulDiv(5, k.H, 18), ha, c);
    const CPoint minuteTip = HandTip(MulDiv(7, k.W, 18), MulDiv(7, k.H, 18), ma, c);
    const int hubX = k.W / 25, hubY = k.H / 25;
    auto* pHands = new Q2DCurve;
    pHands->StartCurve(minuteTip);
    // Ends at ha - 2000, and the second arc ends at ma - 2000, leaving 4000 open under each hand:
    // ha = 9000 and ma = 0 give 2000 to 7000 and 11000 to 34000.
    AppendClockArc(*pHands, hubX, hubY, Q2DNormaliseAngle(ma + 2000), ha - ma - 4000, c.x, c.y);
    pHands->AddLine(hourTip);
    AppendClockArc(*pHands, hubX, hubY, Q2DNormaliseAngle(ha + 2000), ma - ha + 32000, c.x, c.y);
    pHands->AddLine(minuteTip);
    pHands->AddClose();
    pMember->Add(pHands);
    out.Add(pMember);
}

}  // namespace

const Q2DQuickShapeKind &Q2DQsClockKind()
{
    static const ClockKind kind;
    return kind;
}
