/*
 * Opens modal dialogs on the bound document, from menu commands and from a studio notification,
 * and does nothing while no document is bound. The two colour dialogs are handed the document
 * itself. Font substitutions are edited apart from it and written back only after OK.
 */
#include "commands/targets/ManagerCt.h"

#include "Vectrine/DocFileRes.h"
#include "Vectrine/MenuTargetsRes.h"
#include "dialogs/document/FontMapperDlg.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/text/StoryVisitors.h"
#include "model/stdobj/StudioNotify.h"
#include "studio/colour/ColourSpaceDlg.h"
#include "studio/colour/VnColourManagerDlg.h"
#include "view/VectrineView.h"

#include <Story/Root.h>
#include <Story/VisitorLogical.h>

IMPLEMENT_DYNAMIC(CManagerCt, CBaseCt)

BEGIN_MESSAGE_MAP(CManagerCt, CBaseCt)
    ON_COMMAND(ID_COLOUR_MANAGER, &CManagerCt::OnColourManager)
    ON_UPDATE_COMMAND_UI(ID_COLOUR_MANAGER, &CManagerCt::EnableAlways)
    ON_NOTIFY(STUDIO_COLOUR_MANAGER, StudioNotifyId, &CManagerCt::OnColourManagerNotify)
    ON_UPDATE_COMMAND_UI(ID_SCHEME_MANAGER, &CManagerCt::OnUpdateSchemeManager)
    ON_COMMAND(ID_COLOUR_MANAGEMENT, &CManagerCt::OnColourManagement)
    ON_UPDATE_COMMAND_UI(ID_COLOUR_MANAGEMENT, &CManagerCt::EnableAlways)
    ON_COMMAND(ID_FONT_SUBSTITUTIONS, &CManagerCt::OnFontSubstitutions)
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

// The dialog edits a copy of the document's map; OK makes the copy the
// document's map, as one group on the command stack.
void CManagerCt::OnFontSubstitutions()
{
    if (m_pDoc == nullptr)
        return;
    Story::CFontMap& documentMap = m_pDoc->GetStoryRoot().GetFontMap();
    Story::CFontMap map(documentMap);
    // The visitor walks the document's text first, so that the dialog can be given the faces in
    // use beside the map.
    Story::CVAddFontsUsed used;
    CStoryLogicalVisitor(used).VisitDocument(m_pDoc);
    FontMapperDlg dialog(m_pView, map, used.GetFaces());
    // Cancel and an OK that leaves the map equal both stop here, so neither opens a command group
    // nor marks the document modified.
    if (dialog.DoModal() != IDOK || map == documentMap)
        return;
    m_pDoc->OpenCmdGroup();
    // documentMap is a reference into the story root, so this assignment changes the document
    // itself. The hint has to follow it, or views would refresh with the old map.
    documentMap = map;
    m_pDoc->SetModifiedFlag();
    m_pDoc->BroadcastHint(DocHint::RefreshAll);
    m_pDoc->CloseCmdGroup();
}
