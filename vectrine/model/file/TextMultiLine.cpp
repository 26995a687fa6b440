/*
 * Removes carriage returns when the control is saved to the string and adds one before each line
 * feed when loading it.
 */
#include "model/file/TextMultiLine.h"

void AFXAPI DDX_TextMultiLine(CDataExchange* pDX, int nIDC, CString& rValue)
{
    if (pDX->m_bSaveAndValidate) {
        CString strText;
        DDX_Text(pDX, nIDC, strText);
        strText.Remove(L'\r');
        rValue = strText;
    } else {
        CString strText = rValue;
        strText.Replace(L"\n", L"\r\n");
        DDX_Text(pDX, nIDC, strText);
    }
}
