// Animation Page Setup: an animation's page size, chosen from the user's list
// of stock animation sizes or typed, its orientation and its margins, in a
// display unit the caller gives. A size that is no stock size is kept in the
// list's "Custom" entry, which the list saves with it on OK.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "model/document/PageSizes.h"

#include <QUI/UnitEditSpin.h>

#include <Common/Unit.h>

class CVectrineDoc;
namespace QuarnUiGdi {
class CDocModel;
class CDocPrintInfo;
}

class CAnimationPageSetupDlg : public CAnsweredDialog
{
public:
    // Loads the stock sizes from the registry (a missing list is stored with
    // the stock sizes at once).
    CAnimationPageSetupDlg(const QCUnit::UnitId& display, CWnd* pParent);

    // Document units.
    int m_nWidth { 0 };
    int m_nHeight { 0 };
    int m_nLeft { 0 };
    int m_nTop { 0 };
    int m_nRight { 0 };
    int m_nBottom { 0 };
    // 0 wide, 1 tall (a square page is tall).
    int m_nOrientation { -1 };

    void ReadDocModel(const QuarnUiGdi::CDocModel& model, const QuarnUiGdi::CDocPrintInfo& info);
    void WriteDocModel(QuarnUiGdi::CDocModel& model) const;
    void WritePrintInfo(QuarnUiGdi::CDocPrintInfo& info) const;
    const CAnimationSizes& GetSizes() const { return m_sizes; }

    // The first stock size within 5 units of width and height, either way
    // round; -1 when none.
    static int FindSize(const CPageSizes& sizes, int width, int height);
    // The page command's change for an animation: the page in pixels; the
    // model, print settings and a pixel drawing scale, not recorded for undo.
    void Apply(CVectrineDoc& doc) const;
    static bool Edit(CWnd* pParent, CVectrineDoc& doc);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnSizeChosen();
    afx_msg void OnSizeEdited();
    afx_msg void OnWide();
    afx_msg void OnTall();
    DECLARE_MESSAGE_MAP()

private:
    // Selects the stock size of the current size, else "Custom" (made the
    // first time it is needed) holding the current size.
    void SelectMatchingSize();
    void UpdateOrientation() { m_nOrientation = m_nHeight >= m_nWidth ? 1 : 0; }
    void Turn(int orientation);
    // The typed width and height, without prompts; false when either is no
    // length in range.
    bool ReadTypedSize(int& width, int& height) const;

    QCUnit::UnitId m_display;
    CAnimationSizes m_sizes;
    CComboBox m_sizeCombo;
    QUIUnitEditSpin m_widthEdit, m_heightEdit, m_leftEdit, m_topEdit, m_rightEdit, m_bottomEdit;
    bool m_bShowing { false };
};
