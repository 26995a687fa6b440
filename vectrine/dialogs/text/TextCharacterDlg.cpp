#include "dialogs/text/TextCharacterDlg.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "dialogs/text/TextFlowControls.h"
#include "model/units/Measure.h"

#include <Common/ResString.h>
#include <Story/GlyphAtts.h>

#include <afxdialog.h>

#include <cmath>
#include <cwchar>
#include <vector>

namespace {

constexpr double kSizeLimitPoints = 100000.0;
constexpr int kBold = 700;
constexpr int kRegular = 400;

// The number a box holds, or false when it holds no number.
bool ReadNumber(const CString& text, double& value)
{
    const CString trimmed = CString(text).Trim();
    if (trimmed.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(trimmed.GetString(), &end);
    return end != nullptr && *end == L'\0' && std::isfinite(value);
}

// The list of faces, talked to by messages.
LRESULT SendToFaces(CWnd& dialog, UINT message, WPARAM wParam, LPCWSTR text)
{
    return dialog.SendDlgItemMessage(IDC_CHAR_FONT, message, wParam, reinterpret_cast<LPARAM>(text));
}

int CALLBACK AddFace(const LOGFONTW* pFont, const TEXTMETRICW*, DWORD type, LPARAM lParam)
{
    auto& dialog = *reinterpret_cast<CWnd*>(lParam);
    // The faces the text engine draws: TrueType, no vertical variants.
    if ((type & TRUETYPE_FONTTYPE) != 0 && pFont->lfFaceName[0] != L'@' &&
        SendToFaces(dialog, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), pFont->lfFaceName) == CB_ERR)
        SendToFaces(dialog, CB_ADDSTRING, 0, pFont->lfFaceName);
    return 1;
}

} // namespace

CTextCharacterDlg::CTextCharacterDlg(const Story::CGlyphAttsRange& range, CWnd* pParent)
    : CAnsweredDialog(IDD_TEXT_CHARACTER, pParent)
{
    const Story::CGlyphAtts* pValues = range.GetValues();
    if (pValues == nullptr)
        return;
    if (!range.IsFaceMixed())
        m_face = pValues->GetFace();
    if (!range.IsIntMixed(Story::GlyphIntWeight) && !range.IsIntMixed(Story::GlyphIntItalic))
        m_style = (pValues->GetInt(Story::GlyphIntWeight) >= kBold ? StyleBold : StyleRegular) +
                  (pValues->GetInt(Story::GlyphIntItalic) != 0 ? StyleItalic : 0);
    if (!range.IsIntMixed(Story::GlyphIntSize))
        m_size = TextFlowControls::FormatNumber(pValues->GetInt(Story::GlyphIntSize) / 1000.0);
    if (!range.IsFloatMixed(Story::GlyphFloatLetterSpace))
        m_spacing = TextFlowControls::FormatNumber(pValues->GetFloat(Story::GlyphFloatLetterSpace) * 100.0);
    if (!range.IsFloatMixed(Story::GlyphFloatWidth))
        m_width = TextFlowControls::FormatNumber(pValues->GetFloat(Story::GlyphFloatWidth) * 100.0);
    if (!range.IsIntMixed(Story::GlyphIntRotation))
        m_angle = TextFlowControls::FormatNumber(pValues->GetInt(Story::GlyphIntRotation) / 10.0);
}

void CTextCharacterDlg::FillFaces()
{
    CClientDC screen(static_cast<CWnd*>(nullptr));
    LOGFONTW font {};
    font.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesExW(screen.GetSafeHdc(), &font, AddFace, reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)), 0);
}

void CTextCharacterDlg::OnControlsReady()
{
    FillFaces();
    TextFlowControls::FillList(*this, IDC_CHAR_STYLE,
                               { IDS_STYLE_REGULAR, IDS_STYLE_BOLD, IDS_STYLE_ITALIC, IDS_STYLE_BOLD_ITALIC }, m_style);
}

void CTextCharacterDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_CHAR_FONT, m_face);
    DDX_Text(pDX, IDC_CHAR_SIZE, m_size);
    DDX_Text(pDX, IDC_CHAR_SPACING, m_spacing);
    DDX_Text(pDX, IDC_CHAR_WIDTH, m_width);
    DDX_Text(pDX, IDC_CHAR_ANGLE, m_angle);
    if (!pDX->m_bSaveAndValidate)
        return;
    m_style = TextFlowControls::GetChoice(*this, IDC_CHAR_STYLE);
    m_face.Trim();
    // A listed face typed in another case takes the list's spelling.
    const LRESULT listed =
        m_face.IsEmpty() ? CB_ERR : SendToFaces(*this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), m_face.GetString());
    const LRESULT length = listed == CB_ERR ? CB_ERR : SendToFaces(*this, CB_GETLBTEXTLEN, listed, nullptr);
    if (length != CB_ERR) {
        std::vector<wchar_t> spelling(static_cast<size_t>(length) + 1);
        SendDlgItemMessage(IDC_CHAR_FONT, CB_GETLBTEXT, listed, reinterpret_cast<LPARAM>(spelling.data()));
        m_face = spelling.data();
    }
    // Each box that is not empty must hold a value in its range.
    bool ok = true;
    if (!CString(m_size).Trim().IsEmpty()) {
        const double scale = SetUnitsScale(1.0);
        double units = 0.0;
        ok = ParseMeasurement(units, CString(m_size).Trim().GetString(), kUnitPoints) && units >= 1.0 &&
             units < kSizeLimitPoints * 1000.0;
        SetUnitsScale(scale);
        m_sizeUnits = static_cast<int>(std::lround(units));
    }
    double value = 0.0;
    if (ok && !CString(m_spacing).Trim().IsEmpty()) {
        ok = ReadNumber(m_spacing, value) && value >= -50.0 && value <= 200.0;
        m_spacingFraction = value * 0.01;
    }
    if (ok && !CString(m_width).Trim().IsEmpty()) {
        ok = ReadNumber(m_width, value) && value >= 50.0 && value <= 150.0;
        m_widthFraction = value * 0.01;
    }
    if (ok && !CString(m_angle).Trim().IsEmpty()) {
        ok = ReadNumber(m_angle, value) && value >= 0.0 && value < 360.0;
        // Halves upward.
        m_angleTenths = static_cast<int>(std::floor(value * 10.0 + 0.5));
    }
    if (!ok) {
        AfxMessageBox(QCResString(IDS_CHAR_BAD_VALUE), MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void CTextCharacterDlg::FillDelta(Story::CGlyphAttsDelta& delta) const
{
    if (!m_face.IsEmpty())
        delta.SetFace(m_face);
    if (m_style >= StyleRegular) {
        delta.SetInt(Story::GlyphIntWeight, m_style == StyleBold || m_style == StyleBoldItalic ? kBold : kRegular);
        delta.SetInt(Story::GlyphIntItalic, m_style >= StyleItalic ? 1 : 0);
    }
    if (!CString(m_size).Trim().IsEmpty())
        delta.SetInt(Story::GlyphIntSize, m_sizeUnits);
    if (!CString(m_spacing).Trim().IsEmpty())
        delta.SetFloat(Story::GlyphFloatLetterSpace, m_spacingFraction);
    if (!CString(m_width).Trim().IsEmpty())
        delta.SetFloat(Story::GlyphFloatWidth, m_widthFraction);
    if (!CString(m_angle).Trim().IsEmpty())
        delta.SetInt(Story::GlyphIntRotation, m_angleTenths);
}
