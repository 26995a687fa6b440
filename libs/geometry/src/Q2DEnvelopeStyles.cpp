/*
 * Makes the built-in envelope shapes and keeps the list of current ones. A shape is written as a
 * Design on the unit square, in fractions of the side; MakeBuiltIn turns it into corners and
 * controls in the design box and hands them to a new envelope. The constructor fills the list
 * through Reinit, and SetAt can then replace single entries. One shared list is made on first use.
 */
#include "Q2DEnvelopeStyles.h"

namespace {

// A shape on the unit square: how far each corner moves from the square's
// (top-left, top-right, bottom-right, bottom-left), and how far each side's
// two control points stand out from the thirds of the side (sides top,
// right, bottom, left, each run clockwise; positive is outward).
struct Design {
    double corners[4][2];
    double out[4][2];
};

constexpr Design kNone {};

// Leaves the corners on the square and sets only the controls, two for each side in clockwise
// order. The bottom therefore starts at its right end and the left side at its lower end.
Design Sides(double top0, double top1, double right0, double right1, double bottom0, double bottom1, double left0,
             double left1)
{
    Design d {};
    d.out[0][0] = top0;
    d.out[0][1] = top1;
    d.out[1][0] = right0;
    d.out[1][1] = right1;
    d.out[2][0] = bottom0;
    d.out[2][1] = bottom1;
    d.out[3][0] = left0;
    d.out[3][1] = left1;
    return d;
}

// Positive x moves a corner right and positive y moves it down, so 0.3 in y takes a top corner
// into the square and a bottom corner out of it.
Design Corners(double tlx, double tly, double trx, double try_, double brx, double bry, double blx, double bly)
{
    Design d {};
    const double c[4][2] = { { tlx, tly }, { trx, try_ }, { brx, bry }, { blx, bly } };
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k)
            d.corners[i][k] = c[i][k];
    return d;
}

// Keeps the corners of base and takes the controls of sides; any corner moves in sides are
// dropped.
Design With(Design base, const Design &sides)
{
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k)
            base.out[i][k] = sides.out[i][k];
    return base;
}

// A control offset is not the height the curve reaches. At its middle the two controls weigh 3/8
// each, so 0.4 on both lifts the side by 0.3.
Design Built(int index)
{
    switch (index) {
    case 0: return Sides(0.4, 0.4, 0, 0, 0, 0, 0, 0);          // arch
    case 1: return Sides(0.15, 0.15, 0.15, 0.15, 0.15, 0.15, 0.15, 0.15); // soft cushion
    case 2: return Sides(-0.4, -0.4, 0, 0, 0, 0, 0, 0);        // dipped top
    case 3: return Sides(0.35, 0.35, 0, 0, 0.35, 0.35, 0, 0);  // barrel
    case 4: return Sides(-0.35, -0.35, 0, 0, -0.35, -0.35, 0, 0); // waist
    case 5: return Sides(0.35, -0.35, 0, 0, 0.35, -0.35, 0, 0); // flag
    case 6: return Sides(0.35, -0.35, 0, 0, -0.35, 0.35, 0, 0); // swell at the left, pinch at the right
    case 7: return Corners(0, 0, 0, 0, -0.25, 0, 0.25, 0);     // wide top
    case 8: return Corners(0.25, 0, -0.25, 0, 0, 0, 0, 0);     // wide bottom
    case 9: return Corners(0.15, 0, 0.15, 0, -0.15, 0, -0.15, 0); // leaning right
    case 10: return Corners(-0.15, 0, -0.15, 0, 0.15, 0, 0.15, 0); // leaning left
    case 11: return Sides(0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3); // bulge
    case 12: return Sides(-0.3, -0.3, -0.3, -0.3, -0.3, -0.3, -0.3, -0.3); // pinch
    case 13: return Sides(0.4, 0.4, 0, 0, -0.4, -0.4, 0, 0);   // rainbow
    case 14: return Sides(-0.4, -0.4, 0, 0, 0.4, 0.4, 0, 0);   // valley
    case 15: return Corners(0, 0.3, 0, 0, 0, 0, 0, -0.3);      // widening to the right
    case 16: return Corners(0, 0, 0, 0.3, 0, -0.3, 0, 0);      // widening to the left
    case 17: return Sides(0, 0, 0, 0, 0, 0, 0.45, 0.45);       // full at the left
    case 18: return Sides(0, 0, 0.45, 0.45, 0, 0, 0, 0);       // full at the right
    case 19: return Sides(0.3, -0.3, 0.2, 0.2, 0.3, -0.3, 0.2, 0.2); // wavy box
    case 20: return With(Corners(0, 0.25, 0, 0.25, 0, -0.25, 0, -0.25), Sides(0.5, 0.5, 0, 0, 0.5, 0.5, 0, 0)); // lens
    case 21: return Sides(-0.4, 0.4, 0, 0, 0, 0, 0, 0);        // swoosh
    case 22: return With(Corners(0, 0, 0, 0.3, 0, -0.3, 0, 0), Sides(0, 0, 0, 0, 0, 0, 0.4, 0.4)); // fish
    case 23: return Sides(0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5); // inflated
    default: return kNone;
    }
}

} // namespace

const CRect &Q2DEnvelopeStyles::DesignBox()
{
    static const CRect box(0, 0, 60000, 60000);
    return box;
}

Kernel::CPtr<Q2DEnvelope> Q2DEnvelopeStyles::MakeBuiltIn(int index)
{
    if (index < 0 || index >= StyleCount)
        return nullptr;
    const Design d = Built(index);
    const CRect &box = DesignBox();
    const double w = box.Width(), h = box.Height();
    const Q2DDblPoint square[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    // Directions out of the undistorted square, with y growing downwards. They stay the same when
    // corners move, so a slanted side is still pushed straight along an axis.
    const Q2DDblPoint outward[4] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
    Q2DDblPoint unit[4];
    for (int i = 0; i < 4; ++i)
        unit[i] = { square[i].x + d.corners[i][0], square[i].y + d.corners[i][1] };
    Q2DDblPoint corners[4], controls[8];
    auto place = [&](const Q2DDblPoint &p) { return Q2DDblPoint(box.left + p.x * w, box.top + p.y * h); };
    for (int side = 0; side < 4; ++side) {
        const Q2DDblPoint a = unit[side], b = unit[(side + 1) & 3];
        corners[side] = place(a);
        for (int k = 0; k < 2; ++k) {
            const double t = (k + 1) / 3.0;
            const double o = d.out[side][k];
            // For index 0, the first control of the top side has t = 1/3 and o = 0.4, giving (1/3,
            // -0.4) on the unit square and (20000, -24000) in the box.
            controls[2 * side + k] =
                place({ a.x + (b.x - a.x) * t + outward[side].x * o, a.y + (b.y - a.y) * t + outward[side].y * o });
        }
    }
    Kernel::CPtr<Q2DEnvelope> envelope(new Q2DEnvelope);
    // Setting the box gives the new envelope a plain rectangle as its shape, which SetShape then
    // replaces.
    envelope->SetUndistortedBBox(box);
    envelope->SetShape(corners, controls);
    return envelope;
}

Q2DEnvelopeStyles::Q2DEnvelopeStyles() { Reinit(); }

void Q2DEnvelopeStyles::Reinit()
{
    // Entries replaced through SetAt are dropped too, so the list is back to the built-in shapes.
    m_styles.clear();
    for (int i = 0; i < StyleCount; ++i)
        m_styles.push_back(MakeBuiltIn(i));
}

const Q2DEnvelope *Q2DEnvelopeStyles::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    // The caller gets a bare pointer that holds no reference of its own, while Reinit and SetAt
    // can replace the entry behind it.
    return m_styles[static_cast<size_t>(index)].Get();
}

void Q2DEnvelopeStyles::SetAt(int index, Q2DEnvelope *pEnvelope)
{
    // An index out of range or a null envelope changes nothing, so an entry cannot be emptied this
    // way.
    if (index < 0 || index >= GetSize() || pEnvelope == nullptr)
        return;
    m_styles[static_cast<size_t>(index)] = pEnvelope;
}

Q2DEnvelopeStyles &Q2DGetDefaultEnvelopeStyles()
{
    // Built on the first call and shared by all callers, so a SetAt through one is seen by the
    // others.
    static Q2DEnvelopeStyles styles;
    return styles;
}
