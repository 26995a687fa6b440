/*
 * Fills the text dialogs' lists by window messages and carries measures between edit boxes and
 * doubles. FillVAlignList goes through FillList and GetChoice reads the index back, so the order
 * of the strings decides what a stored value means. DDX_Measure sets the units scale to 1 while it
 * converts and restores the former one on both of its paths.
 */
#include "dialogs/text/TextFlowControls.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "model/units/Measure.h"

#include <Common/ResString.h>

#include <afxdialog.h>

#include <cmath>

namespace TextFlowControls {

void FillList(CWnd& dialog, int id, std::initializer_list<UINT> strings, int index)
{
    for (UINT string : strings) {
        const CString text = QCResString(string);
        dialog.SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    }
    const bool inRange = index >= 0 && index < static_cast<int>(strings.size());
    dialog.SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(inRange ? index : -1), 0);
}

void FillVAlignList(CWnd& dialog, int id, int vAlign)
{
    FillList(dialog, id, { IDS_FLOW_TOP, IDS_FLOW_CENTRE, IDS_FLOW_BOTTOM, IDS_FLOW_JUSTIFY }, vAlign);
}

int GetChoice(CWnd& dialog, int id) { return static_cast<int>(dialog.SendDlgItemMessage(id, CB_GETCURSEL, 0, 0)); }

void DDX_Measure(CDataExchange* pDX, int id, double& value, int unit, bool negative)
{
    // Measures of a text frame are the page's own: no drawing scale.
    const double scale = SetUnitsScale(1.0);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        FormatMeasurement(text, value, unit);
        pDX->m_pDlgWnd->SetDlgItemText(id, text);
        SetUnitsScale(scale);
        return;
    }
    CString text;
    pDX->m_pDlgWnd->GetDlgItemText(id, text);
    double parsed = 0.0;
    const bool ok = ParseMeasurement(parsed, text.Trim().GetString(), unit);
    SetUnitsScale(scale);
    // Fail leaves by an exception, so the scale has to be restored before this point and value
    // keeps what it held. The box named here is the one that gets the focus back.
    pDX->PrepareEditCtrl(id);
    if (!ok || (parsed < 0 && !negative)) {
        AfxMessageBox(QCResString(IDS_FLOW_BAD_MEASURE), MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = parsed;
}

CString FormatNumber(double value)
{
    CString text;
    // %g drops trailing zeros and keeps six significant digits: 12.50 shows as 12.5, but 12345.67
    // as 12345.7.
    text.Format(L"%g", std::round(value * 100.0) / 100.0);
    return text;
}

} // namespace TextFlowControls
