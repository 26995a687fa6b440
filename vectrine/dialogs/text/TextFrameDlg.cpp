/*
 * Edits the margins, scaling and vertical alignment of a text frame on copies taken in the
 * constructor, so the caller's settings change only through FillFrameSettings. A negative or
 * unreadable margin fails the exchange, since DDX_Measure is called without leave for negative
 * values.
 */
#include "dialogs/text/TextFrameDlg.h"

#include "Vectrine/TextPictureCmdsRes.h"
#include "dialogs/text/TextFlowControls.h"
#include "model/objects/text/TextAtt.h"

CTextFrameDlg::CTextFrameDlg(const CTextFrameSettings& settings, CWnd* pParent)
    : CAnsweredDialog(IDD_TEXT_FLOW_FRAME, pParent), m_left(settings.marginLeft), m_top(settings.marginTop),
      m_right(settings.marginRight), m_bottom(settings.marginBottom), m_scale(settings.scaleWithFrame ? TRUE : FALSE),
      m_vAlign(settings.vAlign)
{
}

void CTextFrameDlg::OnControlsReady()
{
    TextFlowControls::FillVAlignList(*this, IDC_FLOW_VALIGN, m_vAlign);
}

void CTextFrameDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    TextFlowControls::DDX_Measure(pDX, IDC_FLOW_LEFT, m_left);
    TextFlowControls::DDX_Measure(pDX, IDC_FLOW_TOP, m_top);
    TextFlowControls::DDX_Measure(pDX, IDC_FLOW_RIGHT, m_right);
    TextFlowControls::DDX_Measure(pDX, IDC_FLOW_BOTTOM, m_bottom);
    DDX_Check(pDX, IDC_FLOW_SCALE, m_scale);
    if (pDX->m_bSaveAndValidate)
        m_vAlign = TextFlowControls::GetChoice(*this, IDC_FLOW_VALIGN);
}

void CTextFrameDlg::FillFrameSettings(CTextFrameSettings& settings, int& mask) const
{
    // One mask bit covers all four margins, so they have to be written together.
    settings.marginLeft = m_left;
    settings.marginTop = m_top;
    settings.marginRight = m_right;
    settings.marginBottom = m_bottom;
    settings.scaleWithFrame = m_scale != FALSE;
    // Bits are added, never cleared: what the caller had set in the mask stays set.
    mask |= CTextAtt::MaskMargins | CTextAtt::MaskScaleWithFrame;
    // A list with no choice gives -1, and the alignment is then left out of both settings and
    // mask.
    if (m_vAlign >= 0) {
        settings.vAlign = m_vAlign;
        mask |= CTextAtt::MaskVAlign;
    }
}
