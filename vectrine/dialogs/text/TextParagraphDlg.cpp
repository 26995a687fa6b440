/*
 * Edits paragraph attributes on plain members: the constructor reads them from the range, the
 * exchange moves them through the controls, and FillParaDelta turns them into a delta. Leading is
 * the special case, as one number is either points or percent depending on m_absolute. OnAbsolute
 * converts the text in its box whenever that flag changes, so number and flag have to be read
 * together.
 */
#include "dialogs/text/TextParagraphDlg.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "dialogs/text/TextFlowControls.h"

#include <Story/ParaAtts.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

// Factor between points and the integers the attributes hold: 12 points are stored as 12000.
constexpr double kUnitsPerPoint = 1000.0;

// A measure as the engine keeps it, within what its integers hold.
int Units(double value)
{
    // The clamp has to come first: lround returns a 32-bit long on Windows, and a larger value
    // would have no defined result.
    constexpr double limit = 2147483647.0;
    return static_cast<int>(std::lround(std::clamp(value, -limit, limit)));
}

} // namespace

BEGIN_MESSAGE_MAP(CTextParagraphDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_PARA_ABSOLUTE, &CTextParagraphDlg::OnAbsolute)
END_MESSAGE_MAP()

CTextParagraphDlg::CTextParagraphDlg(const Story::CParaAttsRange& range, int alignment, int referenceHeight,
                                     CWnd* pParent)
    : CAnsweredDialog(IDD_TEXT_PARAGRAPH, pParent), m_alignment(alignment),
      m_referenceHeight(referenceHeight)
{
    // Without values the members keep the defaults of their declarations, such as a leading of 100
    // percent.
    if (const Story::CParaAtts* pValues = range.GetValues()) {
        m_left = pValues->GetInt(Story::ParaIntLeftIndent);
        m_right = pValues->GetInt(Story::ParaIntRightIndent);
        m_first = pValues->GetInt(Story::ParaIntFirstIndent);
        m_above = pValues->GetInt(Story::ParaIntSpaceAbove);
        m_below = pValues->GetInt(Story::ParaIntSpaceBelow);
        m_tabs = pValues->GetInt(Story::ParaIntTabSpacing);
        m_absolute = pValues->GetInt(Story::ParaIntLeadingType) == 1 ? TRUE : FALSE;
        // The two kinds live in separate attributes: an absolute 14000 is shown as 14 points, a
        // proportional 1.2 as 120 percent.
        m_leading = m_absolute ? pValues->GetInt(Story::ParaIntLeading) / kUnitsPerPoint
                               : pValues->GetFloat(Story::ParaFloatLeading) * 100.0;
    }
}

void CTextParagraphDlg::OnControlsReady()
{
    TextFlowControls::FillList(*this, IDC_PARA_ALIGN, { IDS_ALIGN_LEFT, IDS_FLOW_CENTRE, IDS_ALIGN_RIGHT, IDS_FLOW_JUSTIFY, IDS_ALIGN_FORCE_JUSTIFY },
                               m_alignment);
    // The exchange only reads the leading, never shows it, so its first text is set here.
    SetDlgItemText(IDC_PARA_LEADING, TextFlowControls::FormatNumber(m_leading));
}

void CTextParagraphDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    TextFlowControls::DDX_Measure(pDX, IDC_PARA_LEFT, m_left);
    TextFlowControls::DDX_Measure(pDX, IDC_PARA_RIGHT, m_right);
    // The first-line indent is the only measure here that may be negative.
    TextFlowControls::DDX_Measure(pDX, IDC_PARA_FIRST, m_first, kUnitHorizontal, true);
    TextFlowControls::DDX_Measure(pDX, IDC_PARA_ABOVE, m_above, kUnitPoints);
    TextFlowControls::DDX_Measure(pDX, IDC_PARA_BELOW, m_below, kUnitPoints);
    TextFlowControls::DDX_Measure(pDX, IDC_PARA_TABS, m_tabs);
    DDX_Check(pDX, IDC_PARA_ABSOLUTE, m_absolute);
    // Reading the leading on saving only keeps UpdateData(FALSE) from overwriting what OnAbsolute
    // put in the box. The limits apply to points and percent alike.
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, IDC_PARA_LEADING, m_leading);
        DDV_MinMaxDouble(pDX, m_leading, 0.0, 100000.0);
        m_alignment = TextFlowControls::GetChoice(*this, IDC_PARA_ALIGN);
    }
}

// The leading shown moves between a percentage of the reference height and
// points, keeping the same distance between the lines. With no reference
// height there is no percentage to find: the value shown stays.
void CTextParagraphDlg::OnAbsolute()
{
    CString text;
    GetDlgItemText(IDC_PARA_LEADING, text);
    // wcstod reads as far as the text is a number and gives 0 for an empty box, so a half-typed
    // value raises no message here.
    const double value = std::wcstod(text.GetString(), nullptr);
    // The flag follows the check box even when the early return below leaves the number as it is.
    m_absolute = IsDlgButtonChecked(IDC_PARA_ABSOLUTE) == BST_CHECKED ? TRUE : FALSE;
    if (!m_absolute && m_referenceHeight <= 0)
        return;
    // With a reference height of 14400, 120 percent becomes 14400 * 120 * 0.01 / 1000 = 17.28
    // points, and 17.28 points become 17.28 * 1000 * 100 / 14400 = 120 percent. Only the second
    // direction divides by the height, which is why only that one is guarded against zero.
    const double converted = m_absolute ? m_referenceHeight * value * 0.01 / kUnitsPerPoint
                                        : value * kUnitsPerPoint * 100.0 / m_referenceHeight;
    SetDlgItemText(IDC_PARA_LEADING, TextFlowControls::FormatNumber(converted));
}

void CTextParagraphDlg::FillParaDelta(Story::CParaAttsDelta& delta) const
{
    delta.SetInt(Story::ParaIntLeftIndent, static_cast<int>(std::lround(m_left)));
    delta.SetInt(Story::ParaIntRightIndent, static_cast<int>(std::lround(m_right)));
    delta.SetInt(Story::ParaIntFirstIndent, Units(m_first));
    delta.SetInt(Story::ParaIntSpaceAbove, Units(m_above));
    delta.SetInt(Story::ParaIntSpaceBelow, Units(m_below));
    delta.SetInt(Story::ParaIntTabSpacing, Units(m_tabs));
    // No choice in the list is -1; the delta then says nothing of the alignment and each paragraph
    // keeps its own.
    if (m_alignment >= 0)
        delta.SetInt(Story::ParaIntAlign, m_alignment);
    // The type goes along with the matching leading attribute; the other kind's attribute is not
    // put in the delta.
    delta.SetInt(Story::ParaIntLeadingType, m_absolute ? 1 : 0);
    if (m_absolute)
        // Halves upward.
        delta.SetInt(Story::ParaIntLeading, static_cast<int>(std::floor(m_leading * kUnitsPerPoint + 0.5)));
    else
        delta.SetFloat(Story::ParaFloatLeading, m_leading * 0.01);
    // The dialog sets the even spacing only: applying it clears the
    // paragraphs' explicit stops, so the spacing it shows is what they get.
    Kernel::CPtr<Story::CTabStopsDelta> tabs(new Story::CTabStopsDelta);
    tabs->DeleteAllStops();
    delta.SetTabStopsDelta(tabs);
}
