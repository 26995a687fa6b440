/*
 * Offers plain lines and chains in two swatches that share one area, with a type combo choosing
 * which is visible. The combo's first entry stands for the plain lines and each later one names a
 * chain category, which ShowCurrentType loads into the chain swatch. OnCommand routes clicks and
 * drops to OnCellClicked and OnCellDropped, which send the chosen style or chain to the main
 * window; category commands come in through OnNotify. Pointers sent this way refer to locals or
 * swatch entries, so they serve only for the length of the call.
 */
#include "studio/lines/LineStylePane.h"

#include "Vectrine/BrushesRes.h"
#include "Vectrine/StudioCollectionsRes.h"
#include "Vectrine/StudioRes.h"
#include "dialogs/document/NameDialogs.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StudioNotify.h"
#include "model/tables/gallery/DisplayList.h"
#include "model/tables/gallery/DisplayListTable.h"
#include "studio/frame/CollectionNames.h"

#include <Common/ResString.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleNone.h>

#include <memory>

// --- the type combo -------------------------------------------------------------------------------

BOOL CTPCBLineType::Create(CWnd* pParent, UINT id)
{
    // The height of 200 includes the opened list. There is no sorting style, so entries keep the
    // order in which Fill adds them.
    if (!CComboBox::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(0, 0, 85, 200),
                           pParent, id))
        return FALSE;
    if (CFont* pFont = GetComboFont())
        SetFont(pFont, TRUE);
    Fill();
    return TRUE;
}

void CTPCBLineType::Fill()
{
    ResetContent();
    // Must stay the first entry, because SetType takes index 0 for the plain lines.
    AddString(QCResString(IDS_LINE_PLAIN));
    CStringList names;
    if (CDisplayListTable::ListFiles(names))
        for (POSITION pos = names.GetHeadPosition(); pos != nullptr;)
            AddString(names.GetNext(pos));
    SetCurSel(0);
}

// Chains means the first category. With no category in the list the count is 1 and the choice
// falls back to the plain entry.
void CTPCBLineType::SetType(int type)
{
    SetCurSel(type == Chains && GetCount() > 1 ? 1 : 0);
}

// --- the pane -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(LineStylePane, VNDockPane)

BEGIN_MESSAGE_MAP(LineStylePane, VNDockPane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_UPDATE_COMMAND_UI(IDC_LINE_ADD, &LineStylePane::OnUpdateAdd)
END_MESSAGE_MAP()

LineStylePane::LineStylePane() : VNDockPane(IDS_PANE_LINE_STYLES, CSize(250, 75), CSize(250, 500), CSize(250, 1000)) {}

// Closes the window while the object is still a LineStylePane, so that its own handlers see the
// last messages.
LineStylePane::~LineStylePane()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

UINT LineStylePane::GetTabCommandID() const { return ID_TAB_LINE_STYLES; }

// The pane shows nothing of the document.
void LineStylePane::OnDocumentUpdate(CView*, LPARAM, CObject*) {}

CSelection* LineStylePane::Selection() const
{
    return m_pDoc != nullptr ? &m_pDoc->GetSelection() : nullptr;
}

int LineStylePane::OnCreate(LPCREATESTRUCT pCreate)
{
    if (VNDockPane::OnCreate(pCreate) == -1)
        return -1;
    // One failed control makes the whole creation fail. The "+" button is made last, and OnSize
    // relies on that.
    if (!m_type.Create(this, IDC_LINE_TYPE) || !m_plain.CreateAndFill(this, IDC_LINE_PLAIN) ||
        !m_chains.Create(this, IDC_LINE_CHAINS, StudioSwatchOwnBorders))
        return -1;
    if (!m_add.Create(L"+", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 29, 21), this, IDC_LINE_ADD))
        return -1;
    m_add.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    // Matches the type combo, which Fill has left on the plain entry.
    m_chains.ShowWindow(SW_HIDE);
    m_plain.ShowWindow(SW_SHOW);
    return 0;
}

void LineStylePane::OnSize(UINT type, int cx, int cy)
{
    VNDockPane::OnSize(type, cx, cy);
    // The button is the last control made, so once it has a window the others have theirs too.
    if (cx <= 0 || cy <= 0 || m_add.GetSafeHwnd() == nullptr)
        return;
    CRect button;
    m_add.GetWindowRect(&button);
    const int w = button.Width(), h = button.Height();
    // The button keeps its size and sticks to the right edge. With a pane 250 wide and a button of
    // 29 it starts at 216, and the type combo covers 5 to 211.
    m_add.SetWindowPos(nullptr, cx - w - 5, 5, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Both swatches get the same rectangle, as only one of them is visible at a time.
    m_plain.MoveWindow(5, 30, cx - 10, cy - 35);
    m_chains.MoveWindow(5, 30, cx - 10, cy - 35);
    m_type.MoveWindow(5, 5, cx - w - 15, 100);
}

CLineSwatch& LineStylePane::GetCurrentSwatch()
{
    if (m_type.GetType() == CTPCBLineType::Plain)
        return m_plain;
    return m_chains;
}

void LineStylePane::ShowCurrentType()
{
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
    if (m_type.GetType() == CTPCBLineType::Chains) {
        CString name;
        m_type.GetLBText(m_type.GetCurSel(), name);
        // The category is set before the swatch is shown, so that the cells of the previous one
        // don't appear first.
        m_chains.SetCategory(name);
        m_chains.SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
        m_plain.SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW);
    } else {
        m_chains.SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW);
        m_plain.SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
    }
}

void LineStylePane::OnUpdateAdd(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetCurrentSwatch().CanAddFromSelection(Selection()) ? TRUE : FALSE);
}

void LineStylePane::AddFromSelection()
{
    GetCurrentSwatch().AddFromSelection(Selection());
}

void LineStylePane::OnCellClicked(CLineSwatch& swatch)
{
    const int cell = swatch.GetCurSel();
    if (cell < 0)
        return;
    // Plain cells send their own style; one without a style sends nothing.
    if (&swatch == &m_plain) {
        if (const QuarnGDI::CLineStyle* pStyle = m_plain.GetCellStyle(cell))
            NotifyMainWnd(StudioNotifyId, StudioApplyLineStyle, StudioWord(pStyle));
        return;
    }
    if (const CDisplayList* pList = m_chains.GetCellDisplayList(cell)) {
        ChainNotifyRecord record;
        record.pSource = pList;
        // The chain goes out with the name of its category, which is the text selected in the type
        // combo.
        m_type.GetLBText(m_type.GetCurSel(), record.name);
        NotifyMainWnd(StudioNotifyId, StudioApplyChain, StudioWord(&record));
        return;
    }
    // The first cell: no line.
    const QuarnGDI::CLineStyleNone none;
    NotifyMainWnd(StudioNotifyId, StudioApplyLineStyle, StudioWord(&none));
}

void LineStylePane::OnCellDropped(CLineSwatch& swatch)
{
    // Takes the cell where the drag began, which need not be the selected one.
    const int cell = swatch.GetDragCell();
    if (cell < 0)
        return;
    if (&swatch == &m_plain) {
        const QuarnGDI::CLineStyle* pStyle = m_plain.GetCellStyle(cell);
        if (pStyle == nullptr)
            return;
        // The drop works on a copy that lives until the call returns, so it does not depend on the
        // swatch keeping its entry meanwhile. The chain below is copied for the same reason.
        const std::unique_ptr<QuarnGDI::CLineStyle> clone(pStyle->Clone());
        NotifyMainWnd(StudioNotifyId, StudioLineDrop, StudioWord(clone.get()));
        return;
    }
    const CDisplayList* pList = m_chains.GetCellDisplayList(cell);
    // The cell for no line can be clicked but not dropped.
    if (pList == nullptr)
        return;
    const CDisplayList copy(*pList);
    ChainNotifyRecord record;
    record.pSource = &copy;
    m_type.GetLBText(m_type.GetCurSel(), record.name);
    NotifyMainWnd(StudioNotifyId, StudioChainDrop, StudioWord(&record));
}

void LineStylePane::AddCategory()
{
    CAddCategoryDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // The name becomes the table's file in the display-lists folder.
    const CollectionNameProblem problem = CheckCollectionName(dialog.m_strName, L"");
    if (problem != CollectionNameProblem::None) {
        CString message;
        message.Format(QCResString(CollectionNameMessage(problem)), kCollectionNameForbidden);
        AfxMessageBox(message);
        return;
    }
    // Only the combo gets the name here. Fill builds its list from the table files, so a later
    // refill shows the category only if a file for it exists.
    const int item = m_type.AddString(dialog.m_strName);
    m_type.SetCurSel(item);
    ShowCurrentType();
}

void LineStylePane::DeleteCategory()
{
    if (m_type.GetType() != CTPCBLineType::Chains)
        return;
    CString name, prompt;
    m_type.GetLBText(m_type.GetCurSel(), name);
    prompt.Format(QCResString(IDS_DELETE_CATEGORY), name.GetString());
    if (AfxMessageBox(prompt, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The swatch deletes the category it holds, so it is given the selected one first. If that
    // fails, the combo stays as it is.
    m_chains.SetCategory(name);
    if (!m_chains.DeleteCategory())
        return;
    // Refilling selects the plain entry; SetType then moves to the first category left, or stays
    // on plain when the last one is gone.
    m_type.Fill();
    m_type.SetType(CTPCBLineType::Chains);
    ShowCurrentType();
}

BOOL LineStylePane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == IDC_LINE_TYPE && code == CBN_SELCHANGE) {
        ShowCurrentType();
        return TRUE;
    }
    if (id == IDC_LINE_ADD && code == BN_CLICKED) {
        AddFromSelection();
        return TRUE;
    }
    if (id == IDC_LINE_PLAIN || id == IDC_LINE_CHAINS) {
        // The two swatches differ in type, so one is cast to the common base to give the
        // expression a single type.
        CLineSwatch& swatch = id == IDC_LINE_PLAIN ? static_cast<CLineSwatch&>(m_plain) : m_chains;
        switch (code) {
        case QUISwatchWnd::NotifyClicked: OnCellClicked(swatch); return TRUE;
        case QUISwatchWnd::NotifyDragStart:
            // The drag cursor comes back as the result of the notification.
            swatch.SetDragCursor(reinterpret_cast<HCURSOR>(NotifyMainWnd(StudioNotifyId, StudioLineDragCursor, 0)));
            return TRUE;
        case QUISwatchWnd::NotifyDroppedOutside: OnCellDropped(swatch); return TRUE;
        default: break;
        }
    }
    return VNDockPane::OnCommand(wParam, lParam);
}

BOOL LineStylePane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == StudioNotifyId) {
        if (pHeader->code == StudioAddCategory)
            AddCategory();
        else if (pHeader->code == StudioDeleteCategory)
            DeleteCategory();
        // Every notification with this id counts as handled, even one with another code, and does
        // not reach the base class.
        return TRUE;
    }
    return VNDockPane::OnNotify(wParam, lParam, pResult);
}
