// CShadowMt: the shadow tool. A drag inside the selection places the drop
// shadows of the selected objects: as an offset, or (slant mode, toggled by
// Ctrl) slanted and scaled upright about each object's anchor. The context
// toolbar's sliders set the shadows' opacity, blur and shears, a colour from
// the colour pane their colour, and a double click takes them off.
#pragma once

#include "tools/BaseMt.h"

namespace Raster {
class CShadowEffect;
}

class CShadowMt : public CBaseMt
{
    DECLARE_DYNCREATE(CShadowMt)
public:
    enum { HitShadow = 15 };
    // A flattened slant keeps this scale, so that the shadow can be raised
    // again (a zero scale could not be inverted).
    static constexpr double kFlatScale = 0.0000000001;

    CShadowMt() = default;
    ~CShadowMt() override = default;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void Activate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void FillContextToolbarIds() override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragEnd(UINT flags) override;
    void OnDoubleClick(const CPoint& layout) override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    bool IsOffsetMode() const { return m_bOffsetMode; }
    void SetOffsetMode(bool on) { m_bOffsetMode = on; }

    // The shadow transform (about the anchor) that a drag from start to
    // current gives, all in one space; the shadow the object has, if any,
    // is where the drag took hold of it.
    static Q2DLtGeneral DragTransform(bool offsetMode, const CPoint& anchor, const CPoint& start, const CPoint& current,
                                      const Raster::CShadowEffect* pShadow);
    // The drag's transform for the first selected object, in layout units.
    Q2DLtGeneral GetDragTransform() const;

    // What a context control shows for a shadow (percent, units, or the
    // shear as hundredths of a half turn).
    static double ControlValue(UINT controlId, const Raster::CShadowEffect& shadow);
    // The value every selected shadow shows in the control; false when they
    // differ or none of the selected objects has one.
    static bool SharedControlValue(const CSelection& selection, UINT controlId, double& value);
    // A control's new value applied to the selection's shadows, one undo step.
    void ApplyControlValue(UINT controlId, double value);

    // The blend mode combo's index for a shadow's mode and back (a mode the
    // combo does not list shows as Normal).
    static int BlendModeIndex(int mode);
    static int BlendModeOfIndex(int index);
    // The selection's shadows given the combo's mode, one undo step.
    void ApplyBlendMode(int index);

protected:
    afx_msg void OnUpdateShadowControl(CCmdUI* pCmdUI);
    afx_msg void OnOpacityControl();
    afx_msg void OnBlurControl();
    afx_msg void OnShearXControl();
    afx_msg void OnShearYControl();
    afx_msg void OnColour(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateBlendMode(CCmdUI* pCmdUI);
    afx_msg void OnBlendModePicked();
    DECLARE_MESSAGE_MAP()

private:
    CSelection* Selection() const;
    // The context toolbar's slider of that id read and applied.
    void ApplyFromControl(UINT controlId);
    // The offset mode follows the first shadowed object of the selection.
    void FollowSelection();

    bool m_bOffsetMode { true };
    bool m_bActivating { false };
};
