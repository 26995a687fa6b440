// Draws a QuickShape source: the shape's outline for the shape rectangle,
// through the set's transform, filled with its fill and transparency.
#pragma once

#include "effects/SourceOp.h"

#include <Q2DLtPlanar.h>

class Q2DQuickShape;

namespace QuarnGDI {
class CFill;
}

namespace QuarnAV::Sources {

class CQuickShapeSourceOp final : public CSourceOp
{
public:
    CQuickShapeSourceOp() = default;
    ~CQuickShapeSourceOp() override = default;

    CmdResult Render(SourceCanvas& canvas) override;

    // The set's own objects, which outlive the operation's use of them.
    void SetShape(const Q2DQuickShape* shape, const QuarnGDI::CFill* fill, const QuarnGDI::CFill* trans)
    {
        m_shape = shape;
        m_fill = fill;
        m_trans = trans;
    }
    void SetTransform(const Q2DLtPlanar& transform) { m_transform = transform; }
    void SetShapeRect(const CRect& rect) { m_shapeRect = rect; }
    const CRect& GetShapeRect() const { return m_shapeRect; }

private:
    Q2DLtPlanar m_transform;
    CRect m_shapeRect { 0, 0, 0, 0 };
    const Q2DQuickShape* m_shape { nullptr };
    const QuarnGDI::CFill* m_fill { nullptr };
    const QuarnGDI::CFill* m_trans { nullptr };
};

} // namespace QuarnAV::Sources
