// CPageSetupDialog: the page setup of a drawing: its paper (a standard size or
// a custom width and height) and orientation, the margins, facing pages with
// where they start and how they share their margins, and whether prints fit
// the printer's paper. It edits copies of a document model and print
// settings given by Set; lengths show in the display unit and may be typed
// in any length unit. A length left as shown keeps its exact value.
#pragma once

#include <QuarnUiGdi/DocModel.h>
#include <QuarnUiGdi/DocPrintInfo.h>

#include <Common/PaperSizes.h>
#include <Common/Unit.h>

#include <afxdialog.h>
#include <afxwin.h>

#include <functional>
#include <memory>
#include <vector>

namespace QuarnUiGdi {

class CPageSetupDialog : public CDialog
{
    DECLARE_DYNAMIC(CPageSetupDialog)
public:
    enum : UINT {
        IdPaper = 3201,
        IdWidth,
        IdHeight,
        IdPortrait,
        IdLandscape,
        IdLeft,
        IdTop,
        IdRight,
        IdBottom,
        IdFacing,
        IdLeftStart,
        IdMirrored,
        IdBalanced,
        IdFitToPaper
    };
    // A sheet's sides lie between a tenth of an inch and 150 inches
    // (document units).
    static constexpr int kMinSide = 7200;
    static constexpr int kMaxSide = 10800000;

    explicit CPageSetupDialog(const QCUnit::UnitId& display, CWnd* pParent = nullptr);

    // Runs once the controls hold their first values, as a user would; IDOK
    // reads them back as the OK button does, and a value OK refuses (after
    // its message) ends the dialog as cancelled.
    using Answer = std::function<int(CPageSetupDialog&)>;
    static void SetAnswer(Answer answer);

    void Set(const CDocModel& model, const CDocPrintInfo& info);
    const CDocModel& GetDocModel() const { return m_model; }
    const CDocPrintInfo& GetDocPrintInfo() const { return m_info; }

    // The paper box's entry of a sheet of no standard size.
    CString CustomPaperText(const CSize& sheet) const;

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

protected:
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // One length box: what it showed and the exact value behind that text.
    struct Length {
        CEdit edit;
        CString shown;
        int value { 0 };
    };

    void CreateControls();
    void ShowLength(Length& length, int value);
    // The box's value: the exact one while the text is as shown.
    bool ReadLength(const Length& length, int& value) const;
    void FillPapers();
    // Selects the standard paper of the shown size, else the custom entry
    // (made when needed) with the size in its text.
    void SelectPaperOfSize();
    void OnPaperChosen();
    void OnSizeEdited();
    void Turn(bool landscape);
    void EnableFacingOptions();
    bool Refuse(Length& length, LPCTSTR message);
    // Reads the boxes into the copies; false, with a message and the box
    // focused, for a value out of range.
    bool Accept();

    QCUnit::UnitId m_display;
    CDocModel m_model;
    CDocPrintInfo m_info;
    QCPaperSizes m_papers;
    CComboBox m_paper;
    Length m_width, m_height, m_left, m_top, m_right, m_bottom;
    CButton m_portrait, m_landscape, m_facing, m_leftStart, m_mirrored, m_balanced, m_fit, m_ok, m_cancel;
    std::vector<std::unique_ptr<CStatic>> m_labels;
    bool m_bFilling { false };
};

} // namespace QuarnUiGdi
