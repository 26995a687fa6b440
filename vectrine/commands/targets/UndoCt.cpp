/*
 * Steps the document's command stack back and forth for the Edit menu and the two toolbar
 * drop-downs. RepeatTarget decides whether the redo command repeats or redoes; the menu text, the
 * enabling, the history list and the command itself all ask it, so they agree. A drop-down goes
 * through ShowHistory, which takes its entries from GetHistory and hands the picked position to
 * PickHistory, and that runs the plain commands as many times. No result is cached: each call
 * reads the stack as it is then.
 */
#include "commands/targets/UndoCt.h"

#include "app/MainFrame.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <Story/Root.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <QUI/ToolBar.h>
#include <QUI/ToolBarManager.h>

IMPLEMENT_DYNAMIC(CUndoCt, CBaseCt)

BEGIN_MESSAGE_MAP(CUndoCt, CBaseCt)
    ON_COMMAND(ID_EDIT_UNDO, &CUndoCt::OnUndo)
    ON_COMMAND(ID_EDIT_REDO, &CUndoCt::OnRedo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, &CUndoCt::OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, &CUndoCt::OnUpdateRedo)
    ON_NOTIFY(1, ID_EDIT_UNDO, &CUndoCt::OnUndoDropDown)
    ON_NOTIFY(1, ID_EDIT_REDO, &CUndoCt::OnRedoDropDown)
END_MESSAGE_MAP()

namespace {

// Only the first ampersand marks the access key; a description's own
// ampersands show as they are.
CString MenuText(const CString& lead, const CString& description)
{
    CString text = lead;
    if (!description.IsEmpty()) {
        CString shown = description;
        // Doubling makes a menu draw the character: "&Undo" with "Cut & Paste" gives "&Undo Cut &&
        // Paste", shown as Undo Cut & Paste with U as the access key.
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
    // A copy would resume the feedback a second time when destroyed, so copying is ruled out.
    CFeedbackPause(const CFeedbackPause&) = delete;
    CFeedbackPause& operator=(const CFeedbackPause&) = delete;

private:
    CVectrineView* m_pView;
};

} // namespace

// Null means that nothing can be repeated and the redo command should redo. A text selection that
// fails one of the tests does not end the search; the object selection is tried next.
CObject* CUndoCt::RepeatTarget() const
{
    if (m_pDoc == nullptr)
        return nullptr;
    QCCmdStack& stack = m_pDoc->GetCmdStack();
    // The text being edited comes first, when it is this document's.
    Story::CRoot& root = m_pDoc->GetStoryRoot();
    Story::CSelection* pText = root.GetCurrentSelection();
    if (pText != nullptr && pText->GetStory() != nullptr && pText->GetStory()->GetRoot() == &root &&
        stack.CanRepeat(pText))
        return pText;
    CObject* pSelection = &m_pDoc->GetSelection();
    return stack.CanRepeat(pSelection) ? pSelection : nullptr;
}

CString CUndoCt::GetUndoText() const
{
    // GetUndo(0) is dereferenced below, so the stack must first confirm that it has a step to
    // undo.
    if (m_pDoc == nullptr || !m_pDoc->GetCmdStack().CanUndo(0))
        return L"&Undo\tCtrl+Z";
    return MenuText(L"&Undo", m_pDoc->GetCmdStack().GetUndo(0)->GetDescription(25)) + L"\tCtrl+Z";
}

CString CUndoCt::GetRedoText() const
{
    if (m_pDoc == nullptr)
        return L"&Can't Repeat\tCtrl+Y";
    QCCmdStack& stack = m_pDoc->GetCmdStack();
    // Repeat is tested before redo, in the same order as in OnRedo, so the text names what the
    // command will do.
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
    // Declared after the wait cursor and so destroyed before it: the feedback returns once the
    // stack and the frame counts are up to date, while the wait cursor still shows.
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

CString CUndoCt::GetHistoryCaption(bool redo) const
{
    if (!redo)
        return L"Undoes";
    return RepeatTarget() != nullptr ? L"Repeats" : L"Redoes";
}

std::vector<CString> CUndoCt::GetHistory(bool redo) const
{
    std::vector<CString> entries;
    if (m_pDoc == nullptr)
        return entries;
    QCCmdStack& stack = m_pDoc->GetCmdStack();
    if (!redo) {
        // Index 0 is the next step to be taken, so picking entry i means i + 1 steps.
        for (int i = 0; i < stack.UndoSize(); ++i)
            entries.push_back(stack.GetUndo(i)->GetDescription(25));
    } else if (RepeatTarget() != nullptr) {
        entries.push_back(stack.GetRepeat()->GetDescription(25));
    } else {
        for (int i = 0; i < stack.RedoSize(); ++i)
            entries.push_back(stack.GetRedo(i)->GetDescription(25));
    }
    return entries;
}

void CUndoCt::PickHistory(bool redo, int count)
{
    // OnUndo and OnRedo make pauses of their own, so the suspend and resume calls nest inside this
    // one.
    CFeedbackPause pause(m_pView);
    for (int i = 0; i < count; ++i) {
        // Each round goes through the full command, so OnRedo chooses afresh between repeating and
        // redoing.
        if (redo)
            OnRedo();
        else
            OnUndo();
    }
}

void CUndoCt::ShowHistory(bool redo)
{
    const std::vector<CString> entries = GetHistory(redo);
    if (entries.empty())
        return;
    CWnd* pMain = AfxGetMainWnd();
    // Under the toolbar button, at its lower-left corner.
    CPoint corner;
    ::GetCursorPos(&corner);
    if (auto* pFrame = dynamic_cast<CMainFrame*>(pMain)) {
        QUIToolBarManager& bars = pFrame->GetToolBarManager();
        for (UINT id : bars.GetToolBarIds()) {
            QUIToolBar* pBar = bars.GetToolBar(id);
            // The index stays -1 for a toolbar that is missing or has no window yet. The first
            // toolbar that holds the button gives the position; if none does, the cursor position
            // read above stands.
            const int index = pBar != nullptr && pBar->GetSafeHwnd() ? pBar->CommandToIndex(redo ? ID_EDIT_REDO : ID_EDIT_UNDO) : -1;
            if (index < 0)
                continue;
            CRect button;
            pBar->GetItemRect(index, &button);
            pBar->ClientToScreen(&button);
            corner = CPoint(button.left, button.bottom);
            break;
        }
    }
    // The list is a menu under its caption; choosing the n-th entry picks n.
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The caption is disabled and has id 0, so it cannot be chosen; the entries are numbered from
    // 1.
    menu.AppendMenu(MF_STRING | MF_DISABLED, 0, GetHistoryCaption(redo));
    menu.AppendMenu(MF_SEPARATOR);
    for (size_t i = 0; i < entries.size(); ++i) {
        CString text = entries[i];
        text.Replace(L"&", L"&&");
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(i + 1), text);
    }
    HWND hOwner = pMain != nullptr ? pMain->GetSafeHwnd() : nullptr;
    // With TPM_RETURNCMD the call returns the chosen id instead of sending a command message, so
    // the small ids 1, 2, 3 cannot be taken for commands of the program. Closing the menu without
    // a choice gives 0.
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu.GetSafeHmenu(),
                                                           TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                                                           corner.x, corner.y, 0, hOwner, nullptr));
    // The id is already the number of steps: the third entry has id 3 and runs the command three
    // times.
    if (chosen > 0 && chosen <= entries.size())
        PickHistory(redo, static_cast<int>(chosen));
}

void CUndoCt::OnUndoDropDown(NMHDR*, LRESULT* pResult)
{
    ShowHistory(false);
    if (pResult != nullptr)
        *pResult = 0;
}

void CUndoCt::OnRedoDropDown(NMHDR*, LRESULT* pResult)
{
    ShowHistory(true);
    if (pResult != nullptr)
        *pResult = 0;
}
