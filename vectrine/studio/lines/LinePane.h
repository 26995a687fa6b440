// LinePane: the Line tab: the line weight, pattern, ends, caps, joins, mitre
// limit, "Behind" and "Scale" and, for calligraphic lines, the pen angle of
// the selected objects, or of the object defaults when nothing is selected.
// The pane changes nothing itself: each change goes to the line command
// target as a studio notification, which makes it one undoable step (or a
// change of the defaults).
#pragma once

#include "studio/frame/VNDockPane.h"

#include <QUI/UnitCombo.h>
#include <QUI/UnitSpinningEdit.h>
#include <QuarnUiGdi/DashEdit.h>
#include <QuarnUiGdi/FlexiDlgButton.h>
#include <QuarnUiGdi/LineStylesCombo.h>
#include <QuarnUiGdi/SizeSlider.h>

#include <array>

namespace QuarnGDI {
class CLineStyle;
}

class LinePane : public VNDockPane
{
    DECLARE_DYNCREATE(LinePane)
public:
    enum : UINT {
        IdSlider = 86,
        IdWeight = 1094,
        IdBehind = 1113,
        IdScale = 1114,
        IdAngle = 1144,
        IdDash = 1145,
        IdJoinSharp = 1624,
        IdJoinBevel = 1700,
        IdJoinRound = 1840,
        IdCapRound = 1844,
        IdCapExtended = 1863,
        IdCapFlat = 1873,
        IdLimit = 33002,
        IdStart = 33187,
        IdEnd = 33188,
        IdStyle = 33189,
    };

    LinePane();
    ~LinePane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 134; }
    UINT GetTabCommandID() const override;

    // Shows the selection's line style, or the defaults'.
    void Refresh();
    void RefreshIfNoSelection();
    // The line tool became current.
    void OnToolActivated();
    // Sends the style under the studio part mask, then shows the defaults.
    void ApplyStyle(const QuarnGDI::CLineStyle& style, DWORD mask);
    // Whether the defaults' line is a chain (some masks then take the kind).
    bool IsDefaultLineChain() const;

    // Weights and angles become whole numbers with halves going up.
    static int RoundHalfUp(double value);

    QuarnUiGdi::CSizeSlider& GetSlider() { return m_slider; }
    QUIUnitCombo& GetWeightCombo() { return m_weight; }
    QuarnUiGdi::CLineStylesCombo& GetStyleCombo() { return m_style; }
    QuarnUiGdi::CLineStylesCombo& GetStartCombo() { return m_start; }
    QuarnUiGdi::CLineStylesCombo& GetEndCombo() { return m_end; }
    QuarnUiGdi::CDashEdit& GetDashEdit() { return m_dash; }
    QUIUnitSpinningEdit& GetLimitBox() { return m_limit; }
    QUIUnitSpinningEdit& GetAngleBox() { return m_angle; }
    CButton& GetBehindBox() { return m_behind; }
    CButton& GetScaleBox() { return m_scale; }
    // The buttons by control id.
    QuarnUiGdi::FlexiDlgButton* GetButton(UINT id);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* pScrollBar);
    afx_msg void OnWeightChosen();
    afx_msg void OnStyleChosen();
    afx_msg void OnStartChosen();
    afx_msg void OnEndChosen();
    afx_msg void OnDashChanged();
    afx_msg void OnJoin(UINT id);
    afx_msg void OnCap(UINT id);
    afx_msg void OnLimitDone();
    afx_msg void OnAngleDone();
    afx_msg void OnBoxReturn();
    afx_msg void OnBehind();
    afx_msg void OnScale();
    DECLARE_MESSAGE_MAP()

private:
    void ShowStyle(const QuarnGDI::CLineStyle& style);
    void ShowStyleCombo(const QuarnGDI::CLineStyle& style);
    void ShowMixed();
    void SendWeight(double weight);
    void FocusView();
    int ChainBit() const { return IsDefaultLineChain() ? 1 : 0; }

    CStatic m_capLabel;
    CStatic m_joinLabel;
    CStatic m_limitLabel;
    CStatic m_dashLabel;
    CStatic m_angleLabel;
    CButton m_scale;
    CButton m_behind;
    CBitmap m_images;
    QUIUnitCombo m_weight;
    QUIUnitSpinningEdit m_limit;
    QUIUnitSpinningEdit m_angle;
    QuarnUiGdi::CDashEdit m_dash { 1000, 12 };
    QuarnUiGdi::CSizeSlider m_slider;
    std::array<QuarnUiGdi::FlexiDlgButton, 2> m_dividers { QuarnUiGdi::FlexiDlgButton(4), QuarnUiGdi::FlexiDlgButton(4) };
    // Round, extended, flat cap; bevelled, sharp, round join.
    std::array<QuarnUiGdi::FlexiDlgButton, 3> m_caps;
    std::array<QuarnUiGdi::FlexiDlgButton, 3> m_joins;
    QuarnUiGdi::CLineStylesCombo m_style { 0x5, 120 };
    QuarnUiGdi::CLineStylesCombo m_start { 0x10, 100 };
    QuarnUiGdi::CLineStylesCombo m_end { 0x20, 100 };
    // A limit or angle box is being applied.
    bool m_bApplyingBox { false };
};
