#include "studio/brushes/VectorBrushMaker.h"

#include "model/objects/BaseDo.h"

#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/VectorRC.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyCurve.h>

#include <memory>

namespace {

// Records each filled shape drawn into it as an item of the description.
class CBrushShapeRecorder : public QuarnGDI::CVectorRC
{
public:
    CBrushShapeRecorder(QuarnGDI::CStrokeVectorDesc& desc, const Q2DLtGeneral& toUnit, const CRect& area)
        : CVectorRC(area), m_desc(desc), m_toUnit(toUnit)
    {
    }

protected:
    void PolyCurve(const Q2DPolyCurve& curves) override
    {
        const QuarnGDI::CFill* pFill = CurrentBrush().GetFill();
        if (pFill == nullptr || pFill->IsNone())
            return;
        // A shape nobody sees gives nothing to the brush.
        const QuarnGDI::CFill* pTransparency = CurrentBrush().GetTransparency();
        const auto* pFlat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(pTransparency);
        if (pFlat != nullptr && pFlat->GetLevel() == 0)
            return;
        // The fills' geometry is the world's; the curves arrive on the device.
        Q2DLtGeneral fillToUnit(GetCurrentTransform());
        fillToUnit += m_toUnit;
        std::unique_ptr<QuarnGDI::CFill> fill(pFill->Clone());
        fill->Transform(fillToUnit);
        std::unique_ptr<QuarnGDI::CFill> transparency(pTransparency != nullptr ? pTransparency->Clone()
                                                                               : new QuarnGDI::CTransparencyNone);
        transparency->Transform(fillToUnit);
        std::vector<QuarnGDI::CStrokeVectorItem::Curve> unit;
        for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
            if (curves[i] == nullptr || curves[i]->IsEmpty())
                continue;
            unit.insert(unit.begin(), QuarnGDI::CStrokeVectorItem::MakeCurve(*curves[i], m_toUnit));
        }
        if (!unit.empty())
            m_desc.Add(QuarnGDI::CStrokeVectorItem(std::move(unit), *fill, transparency.get()));
    }

private:
    QuarnGDI::CStrokeVectorDesc& m_desc;
    Q2DLtGeneral m_toUnit;
};

} // namespace

QuarnGDI::CStrokeVectorDesc MakeVectorBrushDesc(const std::vector<CBaseDo*>& objects, const CRect& box)
{
    QuarnGDI::CStrokeVectorDesc desc;
    if (box.IsRectEmpty())
        return desc;
    // x from the left edge, y up from the bottom edge: the box's top is 1.
    const double sx = 1.0 / box.Width(), sy = 1.0 / box.Height();
    const Q2DLtGeneral toUnit(sx, 0, -box.left * sx, 0, -sy, box.bottom * sy);
    // The device is the document itself, as large as what the objects cover.
    CRect area(box);
    for (CBaseDo* pObject : objects)
        if (pObject != nullptr)
            area.UnionRect(area, pObject->GetBoundsRect(2));
    area.InflateRect(1, 1);
    CBrushShapeRecorder recorder(desc, toUnit, area);
    QuarnGDI::CRenderContextStack stack(&recorder);
    for (CBaseDo* pObject : objects)
        if (pObject != nullptr)
            pObject->RenderEffects(&stack);
    return desc;
}
