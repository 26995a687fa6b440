// AlignPane: the Align tab: six buttons line the selected objects up by an
// edge or centre, two spread them out (evenly, or "Spaced" by the gap typed in
// the spacing edit), relative to the objects or, with "Include Page" (or a
// single object), to the page. Each button is one undoable align command.
#pragma once

#include "studio/frame/VNDockPane.h"

#include <QUI/UnitSpinningEdit.h>
#include <QuarnUiGdi/FlexiDlgButton.h>

#include <array>

class AlignPane : public VNDockPane
{
    DECLARE_DYNCREATE(AlignPane)
public:
    enum : UINT {
        IdTop = 1826,
        IdBottom = 1827,
        IdLeft = 1828,
        IdRight = 1829,
        IdCentreH = 1830,
        IdCentreV = 1831,
        IdDistributeH = 1832,
        IdDistributeV = 1833,
        IdIncludePage = 1834,
        IdSpaced = 1835,
        IdSpacing = 1836,
    };
    static constexpr int kBlockWidth = 192;

    AlignPane();
    ~AlignPane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    void SetDrawingScale(DrawingScaleUnit scale) override;
    UINT GetHelpID() const override { return 21; }
    UINT GetTabCommandID() const override;

    QuarnUiGdi::FlexiDlgButton& GetButton(UINT id) { return m_buttons[id - IdTop]; }
    CButton& GetIncludePage() { return m_includePage; }
    CButton& GetSpaced() { return m_spaced; }
    QUIUnitSpinningEdit& GetSpacing() { return m_spacing; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnAlign(UINT id);
    afx_msg void OnSpaced();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateEnabling();

    QuarnUiGdi::FlexiDlgButton m_divider { QuarnUiGdi::FlexiDlgButton::TypeDivider };
    std::array<QuarnUiGdi::FlexiDlgButton, 8> m_buttons;
    QUIUnitSpinningEdit m_spacing;
    CBitmap m_images;
    CButton m_includePage;
    CButton m_spaced;
};
