#include "dialogs/text/TextFlowControls.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "model/units/Measure.h"

#include <Common/ResString.h>

#include <afxdialog.h>

#include <cmath>

namespace TextFlowControls {

void FillVAlignList(CComboBox& list, int vAlign)
{
    for (UINT id : { IDS_FLOW_TOP, IDS_FLOW_CENTRE, IDS_FLOW_BOTTOM, IDS_FLOW_JUSTIFY })
        list.AddString(QCResString(id));
    list.SetCurSel(vAlign >= 0 && vAlign <= 3 ? vAlign : -1);
}

int GetVAlign(const CComboBox& list) { return list.GetCurSel(); }

void DDX_Measure(CDataExchange* pDX, int id, double& value)
{
    // Measures of a text frame are the page's own: no drawing scale.
    const double scale = SetUnitsScale(1.0);
    if (!pDX->m_bSaveAndValidate) {
        CString text;
        FormatMeasurement(text, value, kUnitHorizontal);
        pDX->m_pDlgWnd->SetDlgItemText(id, text);
        SetUnitsScale(scale);
        return;
    }
    CString text;
    pDX->m_pDlgWnd->GetDlgItemText(id, text);
    double parsed = 0.0;
    const bool ok = ParseMeasurement(parsed, text.Trim().GetString(), kUnitHorizontal);
    SetUnitsScale(scale);
    pDX->PrepareEditCtrl(id);
    if (!ok || parsed < 0) {
        AfxMessageBox(QCResString(IDS_FLOW_BAD_MEASURE), MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = parsed;
}

CString FormatNumber(double value)
{
    CString text;
    text.Format(L"%g", std::round(value * 100.0) / 100.0);
    return text;
}

} // namespace TextFlowControls
