/*
 * Lets the user type a colour as hexadecimal text or tick a box for none. The dialog works on its
 * own clone of the given colour, and a null pointer means no colour throughout, from the
 * constructor to GetColour.
 */
#include "dialogs/colour/VnColourDlg.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/RGBColour.h>

#include <cwchar>

CVnColourDlg::CVnColourDlg(CVectrineDoc* pDoc, const QuarnGDI::CColour* pColour, BOOL, CWnd* pParent, int)
    : CAnsweredDialog(IDD_VN_COLOUR, pParent), m_pDoc(pDoc), m_pColour(pColour != nullptr ? pColour->Clone() : nullptr)
{
}

// Defined here because unique_ptr needs the complete CColour type to delete it.
CVnColourDlg::~CVnColourDlg() = default;

void CVnColourDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    CString text;
    BOOL none = m_pColour == nullptr;
    if (!pDX->m_bSaveAndValidate && m_pColour != nullptr) {
        const COLORREF rgb = m_pColour->GetRGB();
        text.Format(L"%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    }
    DDX_Text(pDX, IDC_COLOUR_VALUE, text);
    DDX_Check(pDX, IDC_COLOUR_NONE, none);
    if (!pDX->m_bSaveAndValidate)
        return;
    // The box wins over the text, which is then not checked at all.
    if (none) {
        m_pColour.reset();
        return;
    }
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(text.GetString(), &end, 16);
    // The length test refuses "FFF"; the end test refuses "12345G", where parsing stops at the G.
    if (text.GetLength() != 6 || end == nullptr || *end != L'\0') {
        AfxMessageBox(L"Enter a colour as six hexadecimal digits, red first.");
        pDX->Fail();
    }
    // A colour the user did not change keeps its kind and name.
    const COLORREF rgb = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    if (m_pColour == nullptr || m_pColour->GetRGB() != rgb)
        m_pColour = std::make_unique<QuarnGDI::CRGBColour>(rgb);
}
