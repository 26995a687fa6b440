/*
 * Edits the wrapping, width and vertical alignment of a text frame: the constructor copies them
 * from the settings, the exchange updates the copies, and FillFrameSettings writes them out with
 * mask bits for what was written. The alignment list is filled in OnControlsReady and only read by
 * the exchange.
 */
#include "dialogs/text/TextFrameArtisticDlg.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "dialogs/text/TextFlowControls.h"
#include "model/objects/text/TextAtt.h"

#include <algorithm>
#include <cmath>

CTextFrameArtisticDlg::CTextFrameArtisticDlg(const CTextFrameSettings& settings, CWnd* pParent)
    : CAnsweredDialog(IDD_TEXT_FLOW_ARTISTIC, pParent), m_width(settings.measure), m_vAlign(settings.vAlign),
      m_wrap(settings.wrapping == CTextFrameSettings::WrapMeasure)
{
}

void CTextFrameArtisticDlg::OnControlsReady()
{
    TextFlowControls::FillVAlignList(*this, IDC_FLOW_VALIGN, m_vAlign);
}

void CTextFrameArtisticDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_FLOW_WRAP, m_wrap);
    TextFlowControls::DDX_Measure(pDX, IDC_FLOW_WIDTH, m_width);
    if (pDX->m_bSaveAndValidate)
        m_vAlign = TextFlowControls::GetChoice(*this, IDC_FLOW_VALIGN);
}

void CTextFrameArtisticDlg::FillFrameSettings(CTextFrameSettings& settings, int& mask) const
{
    settings.wrapping = m_wrap ? CTextFrameSettings::WrapMeasure : CTextFrameSettings::WrapArtistic;
    // A width of nothing would put each character on a line of its own.
    settings.measure = std::max(1, static_cast<int>(std::lround(m_width)));
    // The width is written and flagged even with wrapping off. Rounding comes before the minimum,
    // so 0.4 becomes 0 and then 1.
    mask |= CTextAtt::MaskWrapping | CTextAtt::MaskMeasure;
    // With nothing chosen GetChoice gives -1: neither the alignment nor its bit is written.
    if (m_vAlign >= 0) {
        settings.vAlign = m_vAlign;
        mask |= CTextAtt::MaskVAlign;
    }
}
