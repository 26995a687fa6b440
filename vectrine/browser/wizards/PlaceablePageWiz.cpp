/*
 * Holds a finished design until the user picks a spot, then fits or moves it there and adds it to
 * the spread. The constructor copies the answers and the description, so the caller's own need not
 * outlive the call. Place works once: it gives up the design at the end, and later calls return
 * false.
 */
#include "browser/wizards/PlaceablePageWiz.h"

#include "browser/wizards/PageWizard.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoNothing.h"
#include "view/VectrineView.h"

#include <Q2DLtGeneral.h>

#include <afxwin.h>

CPlaceablePageWiz::CPlaceablePageWiz(CBaseDo* pDesign, const CDatabase* pDatabase, const CString* pDescription)
    : m_pDatabase(pDatabase != nullptr ? std::make_unique<CDatabase>(*pDatabase) : nullptr), m_design(pDesign),
      m_description(pDescription != nullptr ? *pDescription : CString())
{
}

CPlaceablePageWiz::~CPlaceablePageWiz() = default;

CString CPlaceablePageWiz::GetDescription() const { return m_design != nullptr ? m_design->GetTypeName() : CString(); }

bool CPlaceablePageWiz::ReplacesSelection() const
{
    // The answers are in record 1, so with fewer than two records there is nothing to look up.
    if (m_pDatabase == nullptr || m_pDatabase->GetRecordCount() < 2)
        return false;
    const CRecord& answers = m_pDatabase->GetRecord(1);
    for (int field = 0; field < m_pDatabase->GetFieldCount() && field < answers.GetCount(); ++field) {
        const CField& question = m_pDatabase->GetField(field);
        const CString type = question.GetDelimitedField(0);
        if (!type.IsEmpty() && (type[0] == L'P' || type[0] == L'p') && answers.GetStringCopyAt(field) == CPageWizard::SelectionMarker &&
            question.GetDelimitedField(2).Find(L'D') >= 0)
            return true;
    }
    return false;
}

bool CPlaceablePageWiz::Place(CVectrineView* pView, int spread, const CRect& rect, int position)
{
    if (pView == nullptr || m_design == nullptr)
        return false;
    CVectrineDoc* pDoc = pView->GetDocument();
    pDoc->OpenCmdGroup();
    UndoDoc::AddUndoEvent(pDoc, new CUndoNothing, &m_description);
    // SendMessage returns after the command has run, so the erasing comes before the design is
    // added and falls within the open group.
    if (ReplacesSelection())
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->SendMessage(WM_COMMAND, ID_EDIT_CLEAR, 0);
    // With area on both sides the design is stretched to the rectangle: bounds 100 wide become 300
    // wide in a 300 wide rectangle. A zero width or height gives no usable scale, so the design
    // keeps its size and its top left corner is shifted: from left 50 to left 200 is a move by
    // 150.
    const CRect bounds = m_design->GetBoundsRect(0);
    if (bounds.Width() > 0 && bounds.Height() > 0 && rect.Width() > 0 && rect.Height() > 0)
        m_design->Transform(Q2DLtGeneral(rect, bounds));
    else
        m_design->Transform(Q2DLtGeneral(1, 0, rect.left - bounds.left, 0, 1, rect.top - bounds.top));
    const bool placed = AddObject(pView, spread, m_design.Get(), position);
    pDoc->CloseCmdGroup();
    m_design = nullptr;
    if (!m_launchText.IsEmpty())
        LaunchGalleryFile(m_launchText);
    return placed;
}
