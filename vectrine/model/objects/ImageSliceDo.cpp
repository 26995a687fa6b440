#include "model/objects/ImageSliceDo.h"
#include "model/base/ResourceTexts.h"

#include "Vectrine/ObjectsRes.h"
#include "model/base/ResourceString.h"

#include <Common/FF.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

IMPLEMENT_SERIAL(CImageSliceDo, CWebDo, VERSIONABLE_SCHEMA | 10)

namespace {

// One colour shared by every slice.
const QuarnGDI::CRGBColour& SliceColour()
{
    static const QuarnGDI::CRGBColour colour(16760960);
    return colour;
}

} // namespace

CImageSliceDo::CImageSliceDo(const CRect& rect)
{
    BeginCurveEdit()->AddRect(rect);
    EndCurveEdit();
    ApplySliceLook();
}

void CImageSliceDo::ApplySliceLook()
{
    const QuarnGDI::CFillSolid fill(SliceColour());
    ApplyLook(nullptr, fill, fill, QuarnGDI::CTransparencyFlat(64));
}

void CImageSliceDo::Serialize(CArchive& ar)
{
    const int schema = QCFF::SerializeSchema(ar, 0, 11);
    CWebDo::Serialize(ar);
    QCFF::Serialize(ar, m_states);
    if (schema >= 11)
        QCFF::SerializeAsByte(ar, m_initialState);
    else if (ar.IsLoading())
        m_initialState = 0;
}

CString CImageSliceDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_IMAGE_SLICE);
    return name.Get();
}

CBaseDo* CImageSliceDo::CopyFrom(const CBaseDo& other)
{
    if (&other == this)
        return this;
    CWebDo::CopyFrom(other);
    if (const CImageSliceDo* pOther = dynamic_cast<const CImageSliceDo*>(&other)) {
        m_states = pOther->m_states;
        m_initialState = pOther->m_initialState;
    }
    return this;
}

void CImageSliceDo::Transform(const Q2DLtGeneral& t)
{
    // The geometry box is exact (its right and bottom are the outline's own
    // coordinates), so the box of the transformed corners is the new
    // outline as it stands: an identity leaves the slice as it was, and a
    // rotated slice becomes the rectangle that bounds it.
    CRect r = GetBoundsRect(0);
    t.ApplyToMaxRect(r);
    r.NormalizeRect();
    SetRect(r);
}

void CImageSliceDo::SetRect(const CRect& r)
{
    const POINT corners[] = { { r.left, r.top }, { r.right, r.top }, { r.right, r.bottom }, { r.left, r.bottom } };
    Q2DPolyCurve* pCurves = BeginCurveEdit();
    pCurves->DeleteAll();
    Q2DCurve* pCurve = new Q2DCurve;
    pCurve->AddPolyline(corners, 4);
    pCurve->AddClose();
    pCurves->Add(pCurve);
    EndCurveEdit();
}
