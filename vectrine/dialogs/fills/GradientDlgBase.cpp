#include "dialogs/fills/GradientDlgBase.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/fills/FillGradient.h>

BEGIN_MESSAGE_MAP(CGradientDlgBase, CAnsweredDialog)
    ON_LBN_SELCHANGE(IDC_EDITOR_KEYS, &CGradientDlgBase::OnKeySelected)
END_MESSAGE_MAP()

CGradientDlgBase::CGradientDlgBase(UINT templateId, const QuarnGDI::CFillGradient& fill, CVectrineDoc* pDoc,
                                   CWnd* pParent)
    : CAnsweredDialog(templateId, pParent), m_pDoc(pDoc),
      m_pFill(static_cast<QuarnGDI::CFillGradient*>(fill.Clone()))
{
    m_model.Init(&m_pFill->GetColourIntPairs());
}

CGradientDlgBase::~CGradientDlgBase() = default;

QuarnGDI::CFill* CGradientDlgBase::GetResultFill() const { return m_pFill->Clone(); }

void CGradientDlgBase::SetSelectedKeyColour(int sender, const QuarnGDI::CColour& colour)
{
    m_model.SetSelectedColour(sender, colour);
}

void CGradientDlgBase::ChangeKeyTint(int sender, int tint) { m_model.SetSelectedTint(sender, tint); }

int CGradientDlgBase::GetFillTint() const { return m_pFill->GetShade(); }

void CGradientDlgBase::SetFillTint(int tint)
{
    m_pFill->SetShade(tint);
    SetPreviewFill(*m_pFill);
}

void CGradientDlgBase::OnControlsReady()
{
    // The dialog hears of every edit first, before the parts it shows.
    m_model.AddReceiver(this);
    FillKeyList();
}

void CGradientDlgBase::FillKeyList()
{
    CListBox* pList = static_cast<CListBox*>(GetDlgItem(IDC_EDITOR_KEYS));
    if (pList == nullptr)
        return;
    pList->ResetContent();
    const QuarnGDI::ColourIntPairs& keys = m_pFill->GetColourIntPairs();
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        const COLORREF rgb = keys[i].GetColour() != nullptr ? keys[i].GetColour()->GetRGB() : 0;
        CString text;
        text.Format(L"%d%%  %02X%02X%02X", keys[i].GetPosition() / 100, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        pList->AddString(text);
    }
    pList->SetCurSel(m_model.GetSelected());
}

void CGradientDlgBase::OnKeySelected()
{
    const CListBox* pList = static_cast<CListBox*>(GetDlgItem(IDC_EDITOR_KEYS));
    if (pList != nullptr && pList->GetCurSel() >= 0)
        m_model.SelectKey(IDC_EDITOR_KEYS, pList->GetCurSel());
}

void CGradientDlgBase::OnGradientNotification(int code, int)
{
    if (code == GradientChanged) {
        FillKeyList();
        SetPreviewFill(*m_pFill);
    }
}
