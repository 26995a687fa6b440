/*
 * Gives a curve object the hotspot look, its type name and its own schema record. The constructors
 * that take curves apply the look; the default one, which loading uses, does not.
 */
#include "model/objects/ImageMapDo.h"
#include "model/base/ResourceTexts.h"

#include "Vectrine/ObjectsRes.h"
#include "model/base/ResourceString.h"

#include <Common/FF.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

IMPLEMENT_SERIAL(CImageMapDo, CWebDo, VERSIONABLE_SCHEMA | 10)

CImageMapDo::CImageMapDo(const Q2DCurve& curve) : CWebDo(curve)
{
    ApplyHotspotLook();
}

CImageMapDo::CImageMapDo(const Q2DPolyCurve& curves) : CWebDo(curves)
{
    ApplyHotspotLook();
}

void CImageMapDo::Serialize(CArchive& ar)
{
    // This class's schema stands before the base's data, so the two calls must keep their order.
    QCFF::SerializeSchema(ar, 0, 10);
    CWebDo::Serialize(ar);
}

CString CImageMapDo::GetTypeName() const
{
    const CResourceString& name = ResourceTexts::Get(IDS_TYPE_HOTSPOT);
    return name.Get();
}

void CImageMapDo::ApplyHotspotLook()
{
    const QuarnGDI::CLineStyleSolid line(500.0);
    ApplyLook(&line, QuarnGDI::CFillSolid(16711680), QuarnGDI::CFillSolid(8438015), QuarnGDI::CTransparencyFlat(64));
}
