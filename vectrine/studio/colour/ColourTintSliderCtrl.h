// ColourTintSliderCtrl: the Colour pane's "Tinting" model for palette,
// linked and spot colours. It shows the colour's name, its tinted and
// untinted values and a tint bar, and sets the tint (-100 shades to black,
// 100 tints to white; 0 to 100 for a spot colour) with the bar, a slider and
// an edit with a spin. Its "Edit..." button (linked colours only) asks the
// parent to edit the palette entry (WM_NOTIFY EditCode).
#pragma once

#include <QuarnUiGdi/ColourControl.h>
#include <QuarnUiGdi/ColourSliderCtrl.h>

#include <afxcmn.h>

class ColourTintSliderCtrl : public QuarnUiGdi::ColourControl
{
    DECLARE_DYNAMIC(ColourTintSliderCtrl)
public:
    enum : UINT { IdEdit = 10000, IdSlider = 10001, IdEditButton = 5666 };
    enum : UINT { ModelIconCode = 1, EditCode = 2 };

    ColourTintSliderCtrl();
    ~ColourTintSliderCtrl() override;

    bool IsDragging() const override;
    void OnDraw(CDC& dc) override;
    void SetUnknownColour() override;
    void SetNewColour(QuarnGDI::CColour* pColour) override;
    // Shows the colour (or black) with the tint at a point of the tint bar.
    virtual void TrackPoint(int x, int y);

    const CRect& GetTintBar() const { return m_tintBar; }
    bool IsSpotRange() const { return m_spotRange; }
    CEdit& GetEdit() { return m_edit; }
    CSpinButtonCtrl& GetSpin() { return m_spin; }
    QuarnUiGdi::ColourSliderCtrl& GetSlider() { return m_slider; }
    CButton& GetEditButton() { return m_editButton; }
    // What the two value rows read for the colour shown.
    static CString ValueText(const QuarnGDI::CColour& colour, bool tinted);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* pBar);
    afx_msg void OnEditChange();
    afx_msg void OnEditButton();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    void UpdateFromColour();
    void ApplyTint(int tint);
    void NotifyParent(UINT code);
    int TextHeight();

    bool m_updatingFromEdit { false };
    bool m_updating { false };
    CEdit m_edit;
    CSpinButtonCtrl m_spin;
    QuarnUiGdi::ColourSliderCtrl m_slider;
    CRect m_nameRow { 8, 26, 55, 45 };
    CRect m_tintBar;
    CRect m_modelIcon;
    CRect m_linkedIcon;
    CRect m_colourRow;
    CRect m_swatchRow;
    bool m_tracking { false };
    bool m_spotRange { false };
    CButton m_editButton;
};
