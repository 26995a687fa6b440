// ColourPane: the studio's Colour tab. It shows the fill and line colours of
// the selection (or of the defaults) in a two-swatch display, edits the
// current swatch's colour in one of five colour models, picks colours from
// the screen with the eyedropper into "Picked Colour", and removes the fill
// or line with the none button. Every change goes to the main window as a
// studio notification; the fill command target (or the current tool) makes
// it one undoable step, or the default when nothing is selected.
#pragma once

#include "studio/frame/VNDockPane.h"

#include <QuarnUiGdi/ColourCellButton.h>
#include <QuarnUiGdi/ColourDisplayCtrl.h>
#include <QuarnUiGdi/ColourPickerCtrl.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <afxwin.h>

#include <array>
#include <memory>

namespace QuarnUiGdi {
class ColourControl;
}

class ColourPane : public VNDockPane
{
    DECLARE_DYNCREATE(ColourPane)
public:
    enum Mode { ModeNone = -1, ModeWheel = 0, ModeSquare = 1, ModeRGB = 2, ModeCMYK = 3, ModeTint = 4, ModeCount = 5 };
    enum : UINT { IdCombo = 33075, IdPicked = 33169, IdPicker = 33157, IdDisplay = 33042, IdControl = 33199 };
    // The view's commands a double click on a swatch runs.
    enum : UINT { IdFillCommand = 33031, IdLineColourCommand = 1199 };

    ColourPane();
    ~ColourPane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 130; }
    UINT GetTabCommandID() const override;
    HMENU GetContextMenu() override;

    // The colour of the current model control (may be null).
    const QuarnGDI::CColour* GetCurrentColour() const;
    int GetMode() const { return m_mode; }
    void SetMode(int mode);
    int ChooseModeForColour(const QuarnGDI::CColour& colour) const;

    QuarnUiGdi::ColourControl* GetControl(int mode) const;
    QuarnUiGdi::ColourDisplayCtrl& GetDisplay() { return m_display; }
    QuarnUiGdi::CColourPickerCtrl& GetPicker() { return m_picker; }
    QuarnUiGdi::ColourCellButton& GetPickedButton() { return m_picked; }
    CComboBox& GetCombo() { return m_combo; }

    // Passes the fill to the Swatches pane's automatic palette when the
    // preference "Auto Add Palette" is on.
    void AutoAddToPalette(const QuarnGDI::CFill* pFill, bool keep);

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnModeChange();
    afx_msg void OnPickedColour();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowCurrentColour();
    void ModeFromDisplay();
    void ApplyControlColour();
    void ApplyNoFill();
    void EditSwatchColour();
    void OnDisplayNotify(UINT code);
    // Targets of a colour change: 1 fill, 2 line, by the display's lock and current swatch.
    DWORD DisplayTargets() const;
    bool IsShown() const;

    CComboBox m_combo;
    QuarnUiGdi::ColourCellButton m_picked;
    QuarnUiGdi::CColourPickerCtrl m_picker;
    QuarnUiGdi::ColourDisplayCtrl m_display;
    QuarnUiGdi::ColourControl* m_pCurrent { nullptr };
    std::array<std::unique_ptr<QuarnUiGdi::ColourControl>, ModeCount> m_controls;
    int m_mode { ModeNone };
    int m_previousMode { ModeNone };
    bool m_busy { false };
};
