// Visited over the selection, chooses the object whose brush the user
// interface shows (the first brush-stroked one met) and tells whether the
// selected brush-stroked objects agree: the mixed flag is set as soon as one
// of them differs from the first in line fill or in brush. Objects without a
// stroke brush are passed over.
#pragma once

#include "model/tables/brushes/ObjectStrokeBrushVisitorBase.h"

class CObjectStrokeBrushUIVisitor : public CObjectStrokeBrushVisitorBase
{
public:
    bool IsMixed() const { return m_bMixed; }
    // The stroke-brushed objects seen.
    int GetCount() const { return m_nCount; }
    // The first of them, null when none.
    CFilledDo* GetFirst() const { return m_pFirst; }

protected:
    void VisitStrokeObject(CFilledDo* pObject, QuarnGDI::CLineStyleStroke* pStyle) override;

private:
    CFilledDo* m_pFirst { nullptr };
    const QuarnGDI::CStroke_Brush* m_pBrush { nullptr };
    int m_nCount { 0 };
    bool m_bMixed { false };
};
