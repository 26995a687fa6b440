#include "commands/targets/ManagerCt.h"

#include "Vectrine/MenuTargetsRes.h"
#include "model/stdobj/StudioNotify.h"
#include "studio/colour/ColourSpaceDlg.h"
#include "studio/colour/VnColourManagerDlg.h"
#include "view/VectrineView.h"

IMPLEMENT_DYNAMIC(CManagerCt, CBaseCt)

BEGIN_MESSAGE_MAP(CManagerCt, CBaseCt)
    ON_COMMAND(ID_COLOUR_MANAGER, &CManagerCt::OnColourManager)
    ON_UPDATE_COMMAND_UI(ID_COLOUR_MANAGER, &CManagerCt::EnableAlways)
    ON_NOTIFY(STUDIO_COLOUR_MANAGER, StudioNotifyId, &CManagerCt::OnColourManagerNotify)
    ON_UPDATE_COMMAND_UI(ID_SCHEME_MANAGER, &CManagerCt::OnUpdateSchemeManager)
    ON_COMMAND(ID_COLOUR_MANAGEMENT, &CManagerCt::OnColourManagement)
    ON_UPDATE_COMMAND_UI(ID_COLOUR_MANAGEMENT, &CManagerCt::EnableAlways)
END_MESSAGE_MAP()

void CManagerCt::OnColourManager()
{
    if (m_pDoc == nullptr)
        return;
    CVnColourManagerDlg dialog(m_pDoc);
    dialog.DoModal();
}

void CManagerCt::OnColourManagerNotify(NMHDR*, LRESULT* pResult)
{
    OnColourManager();
    if (pResult != nullptr)
        *pResult = 0;
}

void CManagerCt::OnUpdateSchemeManager(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CManagerCt::OnColourManagement()
{
    if (m_pDoc == nullptr)
        return;
    ColourSpaceDlg dialog(m_pDoc, m_pView);
    dialog.DoModal();
}
