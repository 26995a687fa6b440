// PressurePane: the studio's Pressure tab. It shows the pen pressure of the
// selection's brush line style (or the defaults' when nothing is selected):
// the profile and its range in the curve window, and the width and opacity
// scales as percentages. Every finished edit is applied at once: to the
// selected brush strokes as one undoable "Pressure Edit", or to the
// defaults. A combo lists the stored profiles (pictures of their curves);
// choosing one applies it. The context menu stores the current curve and
// opens the "Pressure Profiles" dialog, which deletes stored ones.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "studio/brushes/PressureProfileWnd.h"
#include "studio/frame/VNDockPane.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <afxwin.h>

// The stored profiles as owner-drawn items, 25 pixels high, in table order.
class CPressureProfileCombo : public CComboBox
{
public:
    BOOL Create(const RECT& rect, CWnd* pParent, UINT id);
    void Refill();
    void AddProfile(const QuarnGDI::CPressureProfile* pProfile);
    const QuarnGDI::CPressureProfile* GetProfile(int index) const;
    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pMeasure) override;
};

class CPressureProfileList : public CListBox
{
public:
    void Refill();
    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pMeasure) override;
};

// "Pressure Profiles": the stored profiles, deleted with "Delete".
class CPressureProfileManagerDlg : public CAnsweredDialog
{
public:
    explicit CPressureProfileManagerDlg(CWnd* pParent = nullptr);

    void SetInitialIndex(int index) { m_initial = std::max(0, index); }
    int GetInitialIndex() const { return m_initial; }
    CPressureProfileList& GetList() { return m_list; }

protected:
    void OnControlsReady() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    CPressureProfileList m_list;
    int m_initial { -1 };
};

class PressurePane : public VNDockPane
{
    DECLARE_DYNCREATE(PressurePane)
public:
    PressurePane();
    ~PressurePane() override;

    void OnDocumentUpdate(CView* pSender, LPARAM hint, CObject* pHint) override;
    UINT GetHelpID() const override { return 139; }
    UINT GetTabCommandID() const override;
    HMENU GetContextMenu() override;

    // Shows the pressure of the selection's brush line style, or the
    // defaults' (what an update hint shows).
    void ShowFromSelection();
    // The curve, range and scales shown, to the selection's brush strokes
    // as one step, or to the defaults.
    virtual void ApplyPressure();
    // Stores the curve shown (the flat one without a curve) and selects it.
    void AddProfile();
    // The "Pressure Profiles" dialog; the combo lists what remains, nothing chosen.
    void ManageProfiles();

    CPressureProfileWnd& GetCurveWnd() { return m_curve; }
    CPressureProfileCombo& GetProfileCombo() { return m_profiles; }
    CEdit& GetWidthEdit() { return m_width; }
    CEdit& GetOpacityEdit() { return m_opacity; }
    CButton& GetResetButton() { return m_reset; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT pCreate);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    // A percentage 0..100 typed in an edit (100 when it holds no number).
    static double Percent(const CEdit& edit);
    static void ShowPercent(CEdit& edit, double scale);

    CPressureProfileWnd m_curve;
    CPressureProfileCombo m_profiles;
    CEdit m_width;
    CEdit m_opacity;
    CButton m_reset;
};
