#include "commands/targets/UndoCt.h"

#include "core/VectrineDoc.h"
#include "view/Selection.h"
#include "view/VectrineView.h"

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>

IMPLEMENT_DYNAMIC(CUndoCt, CBaseCt)

BEGIN_MESSAGE_MAP(CUndoCt, CBaseCt)
    ON_COMMAND(ID_EDIT_UNDO, &CUndoCt::OnUndo)
    ON_COMMAND(ID_EDIT_REDO, &CUndoCt::OnRedo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, &CUndoCt::OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, &CUndoCt::OnUpdateRedo)
END_MESSAGE_MAP()

namespace {

// Only the first ampersand marks the access key; a description's own
// ampersands show as they are.
CString MenuText(const CString& lead, const CString& description)
{
    CString text = lead;
    if (!description.IsEmpty()) {
        CString shown = description;
        shown.Replace(L"&", L"&&");
        text += L" " + shown;
    }
    return text;
}

// Brackets a change of the stack for the view's tool: its feedback comes off
// first and is drawn again afterwards.
class CFeedbackPause
{
public:
    explicit CFeedbackPause(CVectrineView* pView) : m_pView(pView)
    {
        if (m_pView != nullptr)
            m_pView->SuspendToolFeedback(0);
    }
    ~CFeedbackPause()
    {
        if (m_pView != nullptr)
            m_pView->ResumeToolFeedback(0);
    }
    CFeedbackPause(const CFeedbackPause&) = delete;
    CFeedbackPause& operator=(const CFeedbackPause&) = delete;

private:
    CVectrineView* m_pView;
};

} // namespace

CObject* CUndoCt::RepeatTarget() const
{
    if (m_pDoc == nullptr)
        return nullptr;
    CObject* pSelection = &m_pDoc->GetSelection();
    return m_pDoc->GetCmdStack().CanRepeat(pSelection) ? pSelection : nullptr;
}

CString CUndoCt::GetUndoText() const
{
    if (m_pDoc == nullptr || !m_pDoc->GetCmdStack().CanUndo(0))
        return L"&Undo\tCtrl+Z";
    return MenuText(L"&Undo", m_pDoc->GetCmdStack().GetUndo(0)->GetDescription(25)) + L"\tCtrl+Z";
}

CString CUndoCt::GetRedoText() const
{
    if (m_pDoc == nullptr)
        return L"&Can't Repeat\tCtrl+Y";
    QCCmdStack& stack = m_pDoc->GetCmdStack();
    if (RepeatTarget() != nullptr)
        return MenuText(L"&Repeat", stack.GetRepeat()->GetDescription(25)) + L"\tCtrl+Y";
    if (stack.CanRedo(0))
        return MenuText(L"&Redo", stack.GetRedo(0)->GetDescription(25)) + L"\tCtrl+Y";
    return L"&Can't Repeat\tCtrl+Y";
}

void CUndoCt::OnUndo()
{
    if (m_pDoc == nullptr)
        return;
    CWaitCursor wait;
    CFeedbackPause pause(m_pView);
    m_pDoc->GetCmdStack().Undo();
    m_pDoc->UpdateFrameCounts();
}

void CUndoCt::OnRedo()
{
    if (m_pDoc == nullptr)
        return;
    CWaitCursor wait;
    CFeedbackPause pause(m_pView);
    if (CObject* pTarget = RepeatTarget())
        m_pDoc->GetCmdStack().Repeat(pTarget);
    else
        m_pDoc->GetCmdStack().Redo();
    m_pDoc->UpdateFrameCounts();
}

void CUndoCt::OnUpdateUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc != nullptr && m_pDoc->GetCmdStack().CanUndo(0));
    pCmdUI->SetText(GetUndoText());
}

void CUndoCt::OnUpdateRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc != nullptr && (RepeatTarget() != nullptr || m_pDoc->GetCmdStack().CanRedo(0)));
    pCmdUI->SetText(GetRedoText());
}
