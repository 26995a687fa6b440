// Draws a title source: its column through the transform from text units to
// the frame's pixels.
#pragma once

#include "effects/SourceOp.h"
#include "effects/text/TextColumn.h"

#include <Q2DLtPlanar.h>

namespace QuarnAV::Sources {

class CTextSourceOp final : public CSourceOp
{
public:
    CTextSourceOp() = default;
    ~CTextSourceOp() override = default;

    CmdResult Render(SourceCanvas& canvas) override;

    void SetColumn(CTextColumn* column) { m_column = column; }
    void SetTransform(const Q2DLtPlanar& transform) { m_transform = transform; }
    void SetTextBBox(const CRect& box) { m_bbox = box; }

private:
    Q2DLtPlanar m_transform;
    Kernel::CPtr<CTextColumn> m_column;
    CRect m_bbox { 0, 0, 0, 0 };
};

} // namespace QuarnAV::Sources
