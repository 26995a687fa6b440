/*
 * Keeps scripted answers by template id for the whole program and, once a dialog's controls are
 * set up, lets a matching answer end it from within OnInitDialog.
 */
#include "dialogs/AnsweredDialog.h"

#include <map>

namespace {

std::map<UINT, CAnsweredDialog::Answer>& Answers()
{
    static std::map<UINT, CAnsweredDialog::Answer> answers;
    return answers;
}

} // namespace

void CAnsweredDialog::SetAnswer(UINT templateId, Answer answer)
{
    if (answer)
        Answers()[templateId] = std::move(answer);
    else
        Answers().erase(templateId);
}

BOOL CAnsweredDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    OnControlsReady();
    const auto it = Answers().find(m_nTemplate);
    if (it != Answers().end()) {
        // A copy, so an answer may replace or clear its own entry while it runs.
        const Answer answer = it->second;
        const int button = answer(*this);
        if (button == IDOK)
            OnOK();
        else
            EndDialog(button);
    }
    return result;
}
