/*
 * Blends, compares and archives motions, and converts between their separate fields and one planar
 * transform in pixels. GetComposed chains the fields in a fixed order, and SetComposed peels the
 * same chain apart again, so a change to the order in one must be matched in the other. Both
 * measure x in square pixels, width times pixel aspect ratio, and so need the same format to
 * agree. Tweening works on the fields, not on the composed matrix.
 */
#include "records/MotionParams.h"

#include "engine/formats/DIBFormat.h"
#include "engine/archive/PersistRef.h"

#include <Q2DLtScale.h>
#include <Q2DLtRotate.h>
#include <Q2DLtTranslate.h>

#include <cmath>

namespace QuarnAV {

namespace {

constexpr LONG kMotionSchema = 13;

bool MotionNear(double a, double b)
{
    return std::fabs(a - b) <= 1e-6;
}

double MixMotion(double a, double b, double t)
{
    return (1.0 - t) * a + t * b;
}

double MixZoom(double a, double b, double t)
{
    double na = 0, da = 1, nb = 0, db = 1;
    CMotionParams::Rationalize(a, na, da);
    CMotionParams::Rationalize(b, nb, db);
    const double u = 1.0 - t;
    // From zoom 0.5 (1/2) to 2 (2/1), t = 0.5 gives 1.5 / 1.5 = 1, where a linear mix would give
    // 1.25. Both denominators are at least 1, so for t from 0 to 1 the divisor cannot reach zero.
    return (u * na + t * nb) / (u * da + t * db);
}

} // namespace

// The default centre is the middle of the frame; a fresh set read from schema 10, which stores no
// centre, keeps it.
CMotionParams::CMotionParams() : m_centre(0.5, 0.5) {}

CMotionParams::CMotionParams(const CMotionParams& other)
    : CParams(other), m_position(other.m_position), m_centre(other.m_centre), m_rotation(other.m_rotation),
      m_s(other.m_s), m_p(other.m_p)
{
}

CMotionParams& CMotionParams::operator=(const CMotionParams& other)
{
    CParams::operator=(other);
    m_position = other.m_position;
    m_centre = other.m_centre;
    m_rotation = other.m_rotation;
    m_s = other.m_s;
    m_p = other.m_p;
    return *this;
}

CMotionParams::~CMotionParams() = default;

void CMotionParams::Rationalize(double x, double& n, double& d)
{
    if (std::fabs(x) <= 1e-6) {
        n = 0.0;
        d = 1.0;
        return;
    }
    // The sign stays on the numerator: 2 becomes 2 / 1 and -0.5 becomes -1 / 2.
    n = std::copysign(std::fmax(std::fabs(x), 1.0), x);
    d = std::fabs(x) < 1.0 ? 1.0 / std::fabs(x) : 1.0;
}

CParams* CMotionParams::TweenParams(double t, const CParams* other) const
{
    const CMotionParams* to = dynamic_cast<const CMotionParams*>(other);
    if (!to)
        return nullptr;
    CMotionParams* mixed = new CMotionParams;
    mixed->m_centre.Set(MixMotion(GetCentreX(), to->GetCentreX(), t), MixMotion(GetCentreY(), to->GetCentreY(), t));
    mixed->m_position.Set(MixMotion(GetPosX(), to->GetPosX(), t), MixMotion(GetPosY(), to->GetPosY(), t));
    // Angles are mixed as plain numbers, not along the shortest arc: 0 to 4 pi passes 2 pi at t =
    // 0.5, so whole turns between keys count.
    mixed->m_rotation.SetFromRadians(MixMotion(GetRotation(), to->GetRotation(), t));
    const Q2DLtGeneral& a = m_s;
    const Q2DLtGeneral& b = to->m_s;
    mixed->m_s.Set(MixZoom(a.GetM11(), b.GetM11(), t), MixMotion(a.GetM12(), b.GetM12(), t),
                   MixMotion(a.GetM13(), b.GetM13(), t), MixMotion(a.GetM21(), b.GetM21(), t),
                   MixZoom(a.GetM22(), b.GetM22(), t), MixMotion(a.GetM23(), b.GetM23(), t));
    Q2DMatrix3x3 p;
    p(2, 0) = MixMotion(m_p.Matrix()(2, 0), to->m_p.Matrix()(2, 0), t);
    p(2, 1) = MixMotion(m_p.Matrix()(2, 1), to->m_p.Matrix()(2, 1), t);
    p(2, 2) = MixMotion(m_p.Matrix()(2, 2), to->m_p.Matrix()(2, 2), t);
    mixed->m_p.SetMatrix(p);
    return mixed;
}

bool CMotionParams::operator==(const CParams& other) const
{
    const CMotionParams* m = dynamic_cast<const CMotionParams*>(&other);
    if (!m)
        return false;
    const Q2DMatrix3x3& p = m_p.Matrix();
    const Q2DMatrix3x3& q = m->m_p.Matrix();
    return MotionNear(GetCentreX(), m->GetCentreX()) && MotionNear(GetCentreY(), m->GetCentreY())
        && MotionNear(GetPosX(), m->GetPosX()) && MotionNear(GetPosY(), m->GetPosY())
        && MotionNear(m_s.GetM11(), m->m_s.GetM11()) && MotionNear(m_s.GetM12(), m->m_s.GetM12())
        && MotionNear(m_s.GetM13(), m->m_s.GetM13()) && MotionNear(m_s.GetM21(), m->m_s.GetM21())
        && MotionNear(m_s.GetM22(), m->m_s.GetM22()) && MotionNear(m_s.GetM23(), m->m_s.GetM23())
        && MotionNear(GetRotation(), m->GetRotation()) && MotionNear(p(2, 0), q(2, 0))
        && MotionNear(p(2, 1), q(2, 1)) && MotionNear(p(2, 2), q(2, 2));
}

void CMotionParams::GetComposed(Q2DLtPlanar& out, const CDIBFormat& format) const
{
    const double w = double(format.GetWidth()) * format.GetPixelAspectRatio();
    const double h = double(format.GetHeight());
    const double cx = GetCentreX() * w, cy = GetCentreY() * h;
    // Each += adds a step that acts after those before it. The first move puts the centre at the
    // origin, so that scale, rotation and perspective work about it; the last one undoes that.
    Q2DLtPlanar composed(Q2DLtTranslate(-cx, -cy));
    composed += m_s;
    composed += m_rotation;
    composed += Q2DLtTranslate(GetPosX() * w, GetPosY() * h);
    composed += m_p;
    composed += Q2DLtTranslate(cx, cy);
    out = composed;
}

void CMotionParams::SetComposed(const Q2DLtPlanar& m, const Q2DDblPoint& centre, const CDIBFormat& format,
                                double reference)
{
    const double w = double(format.GetWidth()) * format.GetPixelAspectRatio();
    const double h = double(format.GetHeight());

    // What is left after the affine part is the perspective, which acts after the move.
    Q2DLtPlanar a(m);
    a += Q2DLtTranslate(-centre.x, -centre.y);
    const Q2DLtGeneral g(a);
    // With the centre at the origin, a is g followed by the perspective, so the inverse of g
    // followed by a leaves the perspective alone. This needs an affine part that can be inverted.
    Q2DLtPlanar perspective(g.GetInverse());
    perspective += a;
    // A planar matrix means the same at any overall factor, but comparing and tweening use its
    // entries directly.
    perspective.Normalize();

    // Cancels the leading move by minus the centre that g still contains, leaving just S, rotation
    // and position to decompose.
    Q2DLtGeneral k(Q2DLtTranslate(centre.x, centre.y));
    k += g;
    Q2DLtGeneral remainder;
    Q2DLtScale scale;
    Q2DLtRotate rotation;
    Q2DLtTranslate translation;
    k.PolarDecompose(remainder, scale, rotation, translation);

    double angle = rotation.GetAngle();
    if ((scale.GetScaleX() < 0) != (scale.GetScaleY() < 0))
        angle = -angle;
    constexpr double kTurn = 6.283185307179586;
    if (reference < 1e10 && std::fabs(angle - reference) > kTurn / 2) {
        const double turns = (reference - angle) / kTurn;
        // Averaging the two roundings, which go to even at halves, sends every half upwards: 0.5
        // turns gives (0 + 2) >> 1 = 1, and 1.5 gives (2 + 2) >> 1 = 2. Other values round to the
        // nearest turn.
        angle += kTurn * double((std::llrint(turns) + std::llrint(turns + 1)) >> 1);
    }

    Q2DLtGeneral s(remainder);
    s += scale;
    m_s = s;
    m_rotation.SetFromRadians(angle);
    // Back from pixels to frame units, which needs a format whose width, aspect ratio and height
    // are not zero.
    m_centre.Set(centre.x / w, centre.y / h);
    m_position.Set(translation.GetX() / w, translation.GetY() / h);
    m_p.SetMatrix(perspective.Matrix());
}

void CMotionParams::Serialize(CArchive& ar)
{
    const LONG schema = SerializeSchema(ar, kMotionSchema);
    CParams::Serialize(ar);
    if (ar.IsStoring()) {
        m_centre.Serialize(ar);
        m_position.Serialize(ar);
        m_rotation.Serialize(ar);
        m_s.Serialize(ar);
        m_p.Serialize(ar);
        return;
    }
    if (schema > 10)
        m_centre.Serialize(ar);
    m_position.Serialize(ar);
    // Dropped fields must still be read in their place, or everything after them in the archive
    // would be misread.
    if (schema < 13) {
        Q2DLtScale oldScale;
        oldScale.Serialize(ar);
    }
    m_rotation.Serialize(ar);
    if (schema > 12) {
        m_s.Serialize(ar);
        m_p.Serialize(ar);
        return;
    }
    // Schemas 10 to 12 end with a rotation, a scale and two numbers, schema 12 with a third. S and
    // P are not in them and keep what this set held before.
    Q2DLtRotate oldRotation;
    Q2DLtScale oldScale;
    oldRotation.Serialize(ar);
    oldScale.Serialize(ar);
    double dropped = 0.0;
    ar >> dropped >> dropped;
    if (schema == 12)
        ar >> dropped;
}

} // namespace QuarnAV
