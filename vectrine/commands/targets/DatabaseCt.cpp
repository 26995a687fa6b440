/*
 * Runs two modal dialogs that edit document data as text. The database is turned into text, edited
 * and read back into the same object, while a label is written to the one selected object inside a
 * command group with an undo event. Both handlers change nothing when their dialog is cancelled,
 * and both mark the document modified after a change.
 */
#include "commands/targets/DatabaseCt.h"

#include "Vectrine/DatabaseRes.h"
#include "dialogs/document/EditDatabaseDlg.h"
#include "dialogs/document/EditLabelDlg.h"
#include "model/base/ResourceString.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/DatabaseText.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"

IMPLEMENT_DYNAMIC(CDatabaseCt, CBaseCt)

BEGIN_MESSAGE_MAP(CDatabaseCt, CBaseCt)
    ON_COMMAND(ID_FILE_DATABASE, &CDatabaseCt::OnDatabase)
    ON_COMMAND(ID_EDIT_LABEL, &CDatabaseCt::OnLabel)
    ON_UPDATE_COMMAND_UI(ID_EDIT_LABEL, &CDatabaseCt::OnUpdateLabel)
END_MESSAGE_MAP()

void CDatabaseCt::OnDatabase()
{
    if (m_pDoc == nullptr)
        return;
    CEditDatabaseDialog dialog;
    dialog.m_strText = DatabaseToText(m_pDoc->GetDatabase());
    if (dialog.DoModal() != IDOK)
        return;
    // The database is no part of the drawing's history: no undo step.
    TextToDatabase(dialog.m_strText, m_pDoc->GetDatabase());
    // Set after every OK, even when the text was left as it was; only Cancel leaves the flag
    // alone.
    m_pDoc->SetModifiedFlag(TRUE);
}

void CDatabaseCt::OnUpdateLabel(CCmdUI* pCmdUI)
{
    CSelection* pSelection = GetSelection();
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() == 1);
}

void CDatabaseCt::OnLabel()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || pSelection == nullptr || pSelection->GetCount() != 1)
        return;
    CBaseDo* pObject = pSelection->GetItem(0);
    if (pObject == nullptr)
        return;
    CEditLabelDialog dialog;
    dialog.m_strLabel = pObject->GetName();
    // An unchanged name counts as a cancel, so pressing OK without typing leaves no empty undo
    // step behind. The comparison is case-sensitive: "Box" to "box" is a change.
    if (dialog.DoModal() != IDOK || dialog.m_strLabel.Compare(pObject->GetName()) == 0)
        return;
    m_pDoc->OpenCmdGroup();
    // The selected object with a copy of its state before the change.
    auto* pEvent = new CUndoEdit(*pSelection);
    const CString description = CResourceString(IDS_UNDO_LABEL).Get();
    UndoDoc::AddUndoEvent(m_pDoc, pEvent, &description);
    // Must follow the CUndoEdit above: renaming first would put the new name into the saved state,
    // and undo would restore nothing.
    pObject->SetName(dialog.m_strLabel);
    m_pDoc->SetModifiedFlag(TRUE);
    m_pDoc->CloseCmdGroup();
}
