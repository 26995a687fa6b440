// CImageSliceMt: draws image slices, rectangles whose edges snap to the
// edges of the spread's other slices and of the spread itself.
#pragma once

#include "tools/BaseMt.h"

class CImageSliceMt : public CBaseMt
{
    DECLARE_DYNCREATE(CImageSliceMt)
public:
    CImageSliceMt() = default;
    ~CImageSliceMt() override = default;

    void Activate(CVectrineView* pView) override;
    void Deactivate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    const CRect& GetRect() const { return m_rect; }

private:
    CRect m_rect { 0, 0, 0, 0 };
    int m_nSpread { -1 };
};
