// CRotate3dMt: the node tool of a single 3-D rotation object. A drag on the
// object turns it (vertical movement about the horizontal axis, horizontal
// about the vertical one, with Ctrl about the axis out of the page; Shift
// shows and commits 30-degree steps), and a slider above it sets the
// perspective strength. Nothing changes in the document before the release.
#pragma once

#include "model/base/RotationMatrix.h"
#include "dialogs/controls/canvas/MtSlider.h"
#include "tools/NodeMt.h"

#include <Q2DOutline.h>

class CRotate3dDo;

class CRotate3dMt : public CNodeMt
{
    DECLARE_DYNCREATE(CRotate3dMt)
public:
    enum { HitKnob = 6, HitTurn = 15, HitSlider = 16 };

    CRotate3dMt() = default;
    ~CRotate3dMt() override = default;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnLButtonDblClk(CVectrineView*, UINT, const CPoint&) override {}
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool CanEdit(CSelection& selection) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // An angle snapped to 30 degrees, whole degrees towards zero first.
    static double SnapAngle(double degrees);
    const CMtSlider& GetSlider() const { return m_slider; }
    const CRotationVector& GetPreviewAngles() const { return m_preview; }
    // The slider over the edited object, showing its perspective.
    void PlaceSlider();

protected:
    CRotate3dDo* Edited() const;

private:
    CPoint m_anchor { 0, 0 };
    CRotationVector m_working;
    CRotationVector m_preview;
    CRotationVector m_anchorAngles;
    bool m_bCtrl { false };
    Q2DOutline m_outline;
    CMtSlider m_slider;
};
