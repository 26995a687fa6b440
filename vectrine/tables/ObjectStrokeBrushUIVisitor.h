// Visited over the selection, tells whether the selected brush-stroked
// objects agree: the mixed flag is set as soon as two of them differ in
// line fill or in brush. Objects without a stroke brush are passed over.
#pragma once

#include "core/ObjectVisitor.h"

#include <QuarnGDI/QuarnGDIForward.h>

class CObjectStrokeBrushUIVisitor : public CObjectVisitor
{
public:
    void VisitObject(CBaseDo* pObject) override;

    bool IsMixed() const { return m_bMixed; }
    // The stroke-brushed objects seen.
    int GetCount() const { return m_nCount; }

private:
    const QuarnGDI::CFill* m_pLineFill { nullptr };
    const QuarnGDI::CStroke_Brush* m_pBrush { nullptr };
    int m_nCount { 0 };
    bool m_bMixed { false };
};
