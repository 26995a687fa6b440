/*
 * Adds to the shared-bitmap fill a record of where the picture was placed, the transforms applied
 * since, and whether its control points were left alone. Transform adds to the record and keeps
 * the flag; SetControlPoints clears the flag when a point changes, and CanDrawHighQuality then
 * refuses. Gradient recolouring and inverted tiling rule out high quality as well.
 */
#include "model/bitmaps/FillSharedBitmapHq.h"

#include "model/bitmaps/SharedBitmapRef.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CFillSharedBitmapHq, CFillSharedBitmap, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kHqLowestSchema = 10;
constexpr int kHqSchema = 13;
// Schema 11 wrote the reference a second time; the second one counts.
constexpr int kHqSecondReferenceSchema = 11;

bool SameTransform(const Q2DLtGeneral& a, const Q2DLtGeneral& b)
{
    // The six coefficients are compared exactly, so a transform and its inverse may leave a
    // rounding difference that makes two fills unequal.
    return a.GetM11() == b.GetM11() && a.GetM12() == b.GetM12() && a.GetM13() == b.GetM13() &&
        a.GetM21() == b.GetM21() && a.GetM22() == b.GetM22() && a.GetM23() == b.GetM23();
}

} // namespace

CFillSharedBitmapHq::CFillSharedBitmapHq() = default;

CFillSharedBitmapHq::CFillSharedBitmapHq(CSharedBitmap* pShared, const CRect& placement)
    : CFillSharedBitmap(pShared), m_placement(placement)
{
    SetDefaultControls(placement);
}

CFillSharedBitmapHq::CFillSharedBitmapHq(const CFillSharedBitmapHq& other)
    : CFillSharedBitmap(other), m_placement(other.m_placement), m_transform(other.m_transform),
      m_bUntouched(other.m_bUntouched)
{
}

CFillSharedBitmapHq::~CFillSharedBitmapHq() = default;

bool CFillSharedBitmapHq::operator==(const QuarnGDI::CFill& other) const
{
    const auto* pOther = dynamic_cast<const CFillSharedBitmapHq*>(&other);
    return pOther && pOther->m_placement == m_placement && SameTransform(pOther->m_transform, m_transform) &&
        pOther->m_bUntouched == m_bUntouched && CFillSharedBitmap::operator==(other);
}

void CFillSharedBitmapHq::Transform(const Q2DLtBase& t)
{
    CFillSharedBitmap::Transform(t);
    m_transform += t;
}

void CFillSharedBitmapHq::SetControlPoints(const CPoint& p0, const CPoint& p1, const CPoint& p2)
{
    QuarnGDI::CDblPoints present;
    GetControls(present);
    const CPoint wanted[3] = { p0, p1, p2 };
    // The old points must be read before they are replaced. They are compared after conversion to
    // CPoint, so setting the same three again keeps the flag, while one different or absent point
    // clears it.
    for (size_t i = 0; i < 3; ++i)
        if (i >= present.size() || present[i].ToPoint() != wanted[i])
            m_bUntouched = false;
    SetControlsForTiling(Q2DDblPoint(p0), Q2DDblPoint(p1), Q2DDblPoint(p2));
}

bool CFillSharedBitmapHq::CanDrawHighQuality() const
{
    return m_bUntouched && !GetGradientRecolour() && !WantInvertedTiling();
}

void CFillSharedBitmapHq::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, kHqLowestSchema, kHqSchema);
    CFillSharedBitmap::Serialize(ar);
    // The base has already read one reference. In schema 11 another follows and has to be
    // consumed, or the placement would be read from the wrong bytes.
    if (ar.IsLoading() && schema == kHqSecondReferenceSchema) {
        Kernel::CPtr<CSharedBitmap> shared = GetSharedBitmap();
        SerializeSharedBitmapRef(shared, ar);
        SetSharedBitmap(shared.Get());
    }
    QCFF::Serialize(ar, static_cast<RECT&>(m_placement));
    m_transform.Serialize(ar);
    // Schemas 10 to 12 hold no flag, so a fill read from them counts as untouched.
    if (schema >= kHqSchema)
        QCFF::Serialize(ar, m_bUntouched);
    else
        m_bUntouched = true;
}
