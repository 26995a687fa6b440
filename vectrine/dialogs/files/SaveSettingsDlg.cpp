/*
 * Asks which groups of settings to save and whether to save on exit. The choices live in members
 * that DoDataExchange moves to and from the check boxes; a test function, when set, answers
 * instead of the window.
 */
#include "dialogs/files/SaveSettingsDlg.h"

#include "Vectrine/FileCmdsRes.h"

#include <afxctl.h>

namespace {

CSaveSettingsDialog::Answer& SaveSettingsTestAnswer()
{
    static CSaveSettingsDialog::Answer answer;
    return answer;
}

} // namespace

BEGIN_MESSAGE_MAP(CSaveSettingsDialog, CDialog)
    ON_BN_CLICKED(IDC_SAVE_NOW, &CSaveSettingsDialog::OnSaveNow)
END_MESSAGE_MAP()

CSaveSettingsDialog::CSaveSettingsDialog(CWnd* pParent) : CDialog(IDD_SAVE_SETTINGS, pParent) {}

void CSaveSettingsDialog::SetTestAnswer(Answer answer) { SaveSettingsTestAnswer() = std::move(answer); }

INT_PTR CSaveSettingsDialog::DoModal()
{
    if (SaveSettingsTestAnswer())
        return SaveSettingsTestAnswer()(*this);
    return CDialog::DoModal();
}

void CSaveSettingsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDX_Check needs int variables, so the flags pass through locals. The copy back runs in both
    // directions; when the boxes are being filled it returns the same values.
    int options = m_bCategory[0], pageSize = m_bCategory[1], objects = m_bCategory[2], onExit = m_bSaveOnExit;
    DDX_Check(pDX, IDC_SAVE_OPTIONS, options);
    DDX_Check(pDX, IDC_SAVE_PAGE_SIZE, pageSize);
    DDX_Check(pDX, IDC_SAVE_OBJECT_DEFAULTS, objects);
    DDX_Check(pDX, IDC_SAVE_ON_EXIT, onExit);
    m_bCategory[0] = options != 0;
    m_bCategory[1] = pageSize != 0;
    m_bCategory[2] = objects != 0;
    m_bSaveOnExit = onExit != 0;
}

void CSaveSettingsDialog::OnSaveNow()
{
    // The boxes are read first because EndDialog doesn't do it; SaveNow then becomes DoModal's
    // result.
    if (UpdateData(TRUE))
        EndDialog(SaveNow);
}
