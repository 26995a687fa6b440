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
    // The list is talked to by messages: the window the dialog hands out is
    // a plain window object, not a list box.
    if (GetDlgItem(IDC_EDITOR_KEYS) == nullptr)
        return;
    SendDlgItemMessage(IDC_EDITOR_KEYS, LB_RESETCONTENT, 0, 0);
    const QuarnGDI::ColourIntPairs& keys = m_pFill->GetColourIntPairs();
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        const COLORREF rgb = keys[i].GetColour() != nullptr ? keys[i].GetColour()->GetRGB() : 0;
        CString text;
        text.Format(L"%d%%  %02X%02X%02X", keys[i].GetPosition() / 100, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        SendDlgItemMessage(IDC_EDITOR_KEYS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
    }
    SendDlgItemMessage(IDC_EDITOR_KEYS, LB_SETCURSEL, m_model.GetSelected(), 0);
}

void CGradientDlgBase::OnKeySelected()
{
    const int chosen = GetDlgItem(IDC_EDITOR_KEYS) != nullptr
                           ? static_cast<int>(SendDlgItemMessage(IDC_EDITOR_KEYS, LB_GETCURSEL, 0, 0))
                           : LB_ERR;
    if (chosen >= 0)
        m_model.SelectKey(IDC_EDITOR_KEYS, chosen);
}

void CGradientDlgBase::OnGradientNotification(int code, int)
{
    if (code == GradientChanged) {
        FillKeyList();
        SetPreviewFill(*m_pFill);
    }
}
