/*
 * Flips, rotates, aligns, sizes and locks the selected objects and makes transformed copies of
 * them. Flip, rotate and align hand a command object to DoCmd, while sizing, locking and the two
 * wizards work on the objects directly and write out the command group, the hints and the undo
 * event here. The wizards gather their copies in a CSelection of its own and pass it to AddCopies,
 * which ends the change its caller began. Angles are in hundredths of a degree, so a full turn is
 * 36000. The wizards keep their settings in the application profile.
 */
#include "commands/targets/objects/TransformCt.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ToolsRes.h"
#include "model/commands/CmdAlign.h"
#include "model/commands/CmdFlip.h"
#include "model/commands/CmdRotate.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Spread.h"
#include "model/stdobj/PopupMenuDef.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"
#include "model/undo/UndoLock.h"
#include "model/undo/UndoAdd.h"
#include "dialogs/transform/AlignDlg.h"
#include "dialogs/transform/ReplicateDlg.h"
#include "dialogs/controls/VNProgress.h"
#include "dialogs/transform/TransformDlg.h"
#include "dialogs/transform/RotationDlg.h"
#include "dialogs/transform/SizeDlg.h"
#include "model/objects/BaseDo.h"
#include "model/base/Angles.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <Common/ResString.h>
#include <Q2DLtRotate.h>
#include <Q2DLtScale.h>
#include <Q2DLtTranslate.h>

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CTransformCt, CBaseCt)

BEGIN_MESSAGE_MAP(CTransformCt, CBaseCt)
    ON_COMMAND(ID_ARRANGE_FLIP_HORIZONTAL, &CTransformCt::OnFlipHorizontal)
    ON_COMMAND(ID_ARRANGE_FLIP_VERTICAL, &CTransformCt::OnFlipVertical)
    ON_COMMAND_RANGE(ID_ARRANGE_ROTATE_30, ID_ARRANGE_ROTATE_270, &CTransformCt::OnRotateFixed)
    ON_COMMAND(ID_ARRANGE_ROTATE_CUSTOM, &CTransformCt::OnRotateCustom)
    ON_COMMAND(ID_ARRANGE_ALIGN_OBJECTS, &CTransformCt::OnAlignObjects)
    ON_COMMAND_RANGE(ID_ALIGN_TOP, ID_ALIGN_VERTICAL_DISTRIBUTE, &CTransformCt::OnAlign)
    ON_COMMAND(ID_ARRANGE_SIZE_OBJECTS, &CTransformCt::OnSizeObjects)
    ON_COMMAND(ID_ARRANGE_LOCK_TOGGLE, &CTransformCt::OnLockToggle)
    ON_COMMAND(ID_ARRANGE_LOCK, &CTransformCt::OnLock)
    ON_COMMAND(ID_ARRANGE_UNLOCK, &CTransformCt::OnUnlock)
    ON_COMMAND(ID_TOOLS_REPLICATE, &CTransformCt::OnReplicate)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_REPLICATE, &CTransformCt::OnUpdateReplicate)
    ON_COMMAND(ID_TOOLS_TRANSFORM, &CTransformCt::OnTransformWizard)
    ON_UPDATE_COMMAND_UI(ID_TOOLS_TRANSFORM, &CTransformCt::OnUpdateTransformWizard)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_FLIP_HORIZONTAL, &CTransformCt::OnUpdateRuleA)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_FLIP_VERTICAL, &CTransformCt::OnUpdateRuleA)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ARRANGE_ROTATE_30, ID_ARRANGE_ROTATE_270, &CTransformCt::OnUpdateRuleA)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_ROTATE_CUSTOM, &CTransformCt::OnUpdateRuleA)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_ALIGN_OBJECTS, &CTransformCt::OnUpdateRuleA)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ALIGN_TOP, ID_ALIGN_VERTICAL_CENTRE, &CTransformCt::OnUpdateRuleA)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ALIGN_HORIZONTAL_DISTRIBUTE, ID_ALIGN_VERTICAL_DISTRIBUTE,
                               &CTransformCt::OnUpdateRuleC)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_SIZE_OBJECTS, &CTransformCt::OnUpdateRuleB)
    ON_UPDATE_COMMAND_UI(ID_ARRANGE_LOCK_TOGGLE, &CTransformCt::OnUpdateLockToggle)
END_MESSAGE_MAP()

namespace {

// One-click aligns: horizontal and vertical modes by command.
struct AlignModes {
    UINT id;
    int horizontal;
    int vertical;
};
// Each entry works on one axis and leaves the other at 0: aligning right passes 3 and 0, aligning
// to the top 0 and 2. A new one-click align needs an entry here and an id within the range of the
// message map.
constexpr AlignModes kAligns[] = {
    { ID_ALIGN_TOP, 0, 2 },
    { ID_ALIGN_BOTTOM, 0, 4 },
    { ID_ALIGN_LEFT, 1, 0 },
    { ID_ALIGN_RIGHT, 3, 0 },
    { ID_ALIGN_HORIZONTAL_CENTRE, 5, 0 },
    { ID_ALIGN_VERTICAL_CENTRE, 0, 6 },
    { ID_ALIGN_HORIZONTAL_DISTRIBUTE, 9, 0 },
    { ID_ALIGN_VERTICAL_DISTRIBUTE, 0, 10 },
};

} // namespace

CTransformCt::CTransformCt()
{
    // The rotate tool's and the quarter turn's context menus offer the dialog.
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    for (const UINT context : { UINT(ID_TOOL_ROTATE_CONTEXT), UINT(ID_ARRANGE_ROTATE_90) }) {
        table.SetCommandItem(context, ID_ARRANGE_ROTATE_CUSTOM, QCResString(IDS_ROTATE_ELLIPSIS));
        table.SetDefault(context, ID_ARRANGE_ROTATE_CUSTOM);
    }
}

// The results are hundredths of a degree, so 30 degrees is 3000. The largest, 27000, fits the
// unsigned short that OnRotateFixed casts to. An id without a case gives 0, no turn.
int CTransformCt::FixedRotation(UINT id)
{
    switch (id) {
    case ID_ARRANGE_ROTATE_30: return 3000;
    case ID_ARRANGE_ROTATE_45: return 4500;
    case ID_ARRANGE_ROTATE_60: return 6000;
    case ID_ARRANGE_ROTATE_90: return 9000;
    case ID_ARRANGE_ROTATE_180: return 18000;
    case ID_ARRANGE_ROTATE_270: return 27000;
    default: return 0;
    }
}

// The test behind the three update rules below; one locked object fails it for the whole
// selection. A true result also means that there is a selection, which callers rely on when they
// use GetSelection() without a null test.
bool CTransformCt::Unlocked(int count) const
{
    const CSelection* pSelection = GetSelection();
    return pSelection != nullptr && pSelection->GetCount() >= count && !pSelection->AnyLocked();
}

void CTransformCt::OnUpdateRuleA(CCmdUI* pCmdUI) { pCmdUI->Enable(Unlocked(1)); }
// Sizing gives the size of one object to others, so the command is offered from two objects up.
void CTransformCt::OnUpdateRuleB(CCmdUI* pCmdUI) { pCmdUI->Enable(Unlocked(2)); }
// Distributing needs two outer objects and at least one between them, hence three.
void CTransformCt::OnUpdateRuleC(CCmdUI* pCmdUI) { pCmdUI->Enable(Unlocked(3)); }

// The flag of CCmdFlip picks the direction: false for horizontal, true for vertical.
void CTransformCt::OnFlipHorizontal()
{
    if (m_pDoc != nullptr)
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdFlip(false)));
}

void CTransformCt::OnFlipVertical()
{
    if (m_pDoc != nullptr)
        m_pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCmdFlip(true)));
}

void CTransformCt::OnRotateFixed(UINT id)
{
    DoCmd(Kernel::CPtr<QCCmd>(new CCmdRotate(static_cast<unsigned short>(FixedRotation(id)), 0)));
}

void CTransformCt::OnRotateCustom()
{
    const CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    CRotationDlg dialog(m_pView);
    if (dialog.DoModal() != IDOK)
        return;
    // The angle from the dialog is normalised first, since the command takes one within a turn.
    DoCmd(Kernel::CPtr<QCCmd>(new CCmdRotate(NormaliseAngle(dialog.GetAngle()), 0)));
}

void CTransformCt::OnAlignObjects()
{
    if (!Unlocked(1))
        return;
    CAlignDlg dialog;
    // A single object has no other object to align to, so the page is preset as its partner. For
    // several objects the page starts switched off.
    const bool single = GetSelection()->GetCount() == 1;
    dialog.m_bSingleObject = single;
    dialog.m_bIncludePage = single ? TRUE : FALSE;
    if (dialog.DoModal() != IDOK)
        return;
    DoCmd(Kernel::CPtr<QCCmd>(new CCmdAlign(dialog.GetHorizontalMode(), dialog.GetVerticalMode(), dialog.m_nGapX,
                                            dialog.m_nGapY, dialog.m_bIncludePage != FALSE)));
}

// An id of the range that has no entry in the table does nothing. Unlike the dialog, these
// commands pass no gaps and leave the page out.
void CTransformCt::OnAlign(UINT id)
{
    for (const AlignModes& align : kAligns)
        if (align.id == id)
            DoCmd(Kernel::CPtr<QCCmd>(new CCmdAlign(align.horizontal, align.vertical, 0, 0, false)));
}

void CTransformCt::OnSizeObjects()
{
    if (!Unlocked(1) || m_pDoc == nullptr)
        return;
    CSizeDlg dialog;
    if (dialog.DoModal() != IDOK)
        return;
    CSelection& selection = *GetSelection();
    // The key object gives the size; without one, the last object of the selection does. Its
    // bounds are copied before the loop, and the loop passes over the object itself.
    CBaseDo* pKey = selection.GetKeyObject();
    if (pKey == nullptr)
        pKey = selection.GetItem(selection.GetCount() - 1);
    const CRect key = pKey->GetBoundsRect(0);
    m_pDoc->OpenCmdGroup();
    m_pDoc->BroadcastHint(DocHint::BeginEdit, &selection);
    const CString description = QCResString(IDS_TOOL_SIZE);
    // Recorded before the loop, so the event is made while the objects still have their old sizes.
    UndoDoc::AddUndoEvent(m_pDoc, new CUndoEdit(selection), &description);
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        if (pObject == pKey)
            continue;
        const CRect present = pObject->GetBoundsRect(0);
        const int width = dialog.m_bHorizontal ? key.Width() : present.Width();
        const int height = dialog.m_bVertical ? key.Height() : present.Height();
        // The top left corner stays in place and only the chosen sides take the key's length. With
        // a key of 4000 by 3000 and only the horizontal box set, an object at 100, 200 of 1000 by
        // 500 goes to 100, 200, 4100, 700. The transform then maps the present box onto the wanted
        // one.
        const CRect wanted(present.left, present.top, present.left + width, present.top + height);
        pObject->Transform(Q2DLtGeneral(wanted, present));
    }
    selection.SetDirty();
    m_pDoc->BroadcastHint(DocHint::EndEdit, &selection);
    m_pDoc->CloseCmdGroup();
}

void CTransformCt::OnUpdateLockToggle(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    const bool any = pSelection != nullptr && pSelection->GetCount() > 0;
    pCmdUI->Enable(any);
    // One locked child is enough for the text to offer unlocking. OnLockToggle makes the same
    // test, so that the menu text and the action agree on a partly locked selection.
    const bool locked = any && pSelection->AnyChildHasFlag(CBaseDo::FlagLocked);
    pCmdUI->SetText(QCResString(locked ? IDS_UNLOCK_POSITION_MENU : IDS_LOCK_POSITION_MENU));
}

void CTransformCt::OnLockToggle()
{
    const CSelection* pSelection = GetSelection();
    if (pSelection != nullptr && pSelection->AnyChildHasFlag(CBaseDo::FlagLocked))
        OnUnlock();
    else
        OnLock();
}

namespace {

// Records and sets or clears the lock of every selected object that differs.
void SetLocks(CVectrineDoc& doc, CSelection& selection, bool lock, UINT descriptionId)
{
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit, &selection);
    auto* pEvent = new CUndoLock(&doc, selection.GetSpreadIndex());
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        if (pObject->HasFlag(CBaseDo::FlagLocked) == lock)
            continue;
        // The object is added before its flag changes. Objects already in the wanted state are
        // left out: locking three objects of which one is locked records two, and an undo does not
        // touch the third.
        pEvent->Add(pObject);
        pObject->SetFlag(CBaseDo::FlagLocked, lock);
    }
    const CString description = QCResString(descriptionId);
    UndoDoc::AddUndoEvent(&doc, pEvent, &description);
    doc.BroadcastHint(DocHint::EndEdit, &selection);
    doc.CloseCmdGroup();
}

} // namespace

void CTransformCt::OnLock()
{
    CSelection* pSelection = GetSelection();
    // An empty selection counts as all locked.
    if (pSelection == nullptr || m_pDoc == nullptr || pSelection->AllChildrenHaveFlag(CBaseDo::FlagLocked))
        return;
    SetLocks(*m_pDoc, *pSelection, true, IDS_CMD_LOCK_OBJECT);
}

void CTransformCt::OnUnlock()
{
    CSelection* pSelection = GetSelection();
    if (pSelection == nullptr || m_pDoc == nullptr || !pSelection->AnyChildHasFlag(CBaseDo::FlagLocked))
        return;
    SetLocks(*m_pDoc, *pSelection, false, IDS_CMD_UNLOCK_OBJECT);
}

// --- the Replicate and Transform wizards ------------------------------------------------

namespace {

// Marks a value that is absent from the profile. A stored INT_MIN would be taken for absent too,
// so no setting may use it.
constexpr int kMissing = INT_MIN;

// A setting of the wizards; a missing one is written with its default.
int ReadSetting(LPCTSTR section, LPCTSTR name, int fallback)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return fallback;
    // GetProfileInt returns an unsigned number; the cast brings back negative settings, such as a
    // space of -500.
    const int value = static_cast<int>(pApp->GetProfileInt(section, name, kMissing));
    if (value != kMissing)
        return value;
    pApp->WriteProfileInt(section, name, fallback);
    return fallback;
}

void WriteSetting(LPCTSTR section, LPCTSTR name, int value)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(section, name, value);
}

} // namespace

void CTransformCt::OnUpdateReplicate(CCmdUI* pCmdUI)
{
    const CSelection* pSelection = GetSelection();
    pCmdUI->Enable(pSelection != nullptr && pSelection->GetCount() > 0);
    // m_pMenu is set only while a menu is being updated, so a toolbar button keeps its own text.
    // Locked objects do not disable this command, as the originals stay where they are.
    if (pCmdUI->m_pMenu != nullptr)
        pCmdUI->SetText(L"&Replicate...");
}

void CTransformCt::OnUpdateTransformWizard(CCmdUI* pCmdUI)
{
    OnUpdateRuleA(pCmdUI);
    if (pCmdUI->m_pMenu != nullptr)
        pCmdUI->SetText(L"&Transform...");
}

// Second half of both copying commands. The caller has opened the command group and sent
// BeginChange; this method sends EndChange and closes the group, so the caller must do neither.
// m_pDoc and the selection must exist. Since the copies join the selection here, a caller's loop
// over the originals has to be finished before.
void CTransformCt::AddCopies(CSelection& copies, UINT descriptionId)
{
    CVectrineDoc& doc = *m_pDoc;
    CSelection& selection = *GetSelection();
    const int spread = selection.GetSpreadIndex();
    CSpread* pSpread = doc.GetSpread(spread);
    for (int i = 0; pSpread != nullptr && i < copies.GetCount(); ++i) {
        CBaseDo* pCopy = copies.GetItem(i);
        pSpread->AddObject(pCopy);
        selection.Add(pCopy, spread);
    }
    // The hint names the whole selection: a view takes its object as what is
    // now selected, and that is the originals followed by the copies.
    doc.BroadcastHint(DocHint::ObjectsAdded, &selection);
    const CString description = QCResString(descriptionId);
    // The event is built from copies and not from the selection, so it covers the new objects
    // only, although the originals are selected along with them.
    UndoDoc::AddUndoEvent(&doc, new CUndoAdd(copies), &description);
    doc.BroadcastHint(DocHint::EndChange);
    doc.CloseCmdGroup();
}

// Lays out a grid with the originals in its first cell and copies of the whole selection in all
// the others. The layer is checked before the dialog opens, so nobody fills in a dialog that could
// not be carried out.
void CTransformCt::OnReplicate()
{
    CSelection* pSelection = GetSelection();
    if (m_pDoc == nullptr || m_pView == nullptr || pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    const int spread = pSelection->GetSpreadIndex();
    if (!m_pView->CheckCurrentLayerEditable(spread))
        return;
    CReplicateDlg dialog(m_pView);
    dialog.m_nSpaceX = ReadSetting(L"Replicate", L"Space_X", 0);
    dialog.m_nSpaceY = ReadSetting(L"Replicate", L"Space_Y", 0);
    dialog.m_nColumns = ReadSetting(L"Replicate", L"Columns", 2);
    dialog.m_nRows = ReadSetting(L"Replicate", L"Rows", 1);
    if (dialog.DoModal() != IDOK)
        return;
    // Saved only after OK, so Cancel leaves the earlier settings in the profile.
    WriteSetting(L"Replicate", L"Space_X", dialog.m_nSpaceX);
    WriteSetting(L"Replicate", L"Space_Y", dialog.m_nSpaceY);
    WriteSetting(L"Replicate", L"Columns", dialog.m_nColumns);
    WriteSetting(L"Replicate", L"Rows", dialog.m_nRows);
    // A count below 1 is used as 1, while the profile keeps what was entered.
    const int columns = std::max(1, dialog.m_nColumns);
    const int rows = std::max(1, dialog.m_nRows);
    // The number of cells to fill, the originals' own cell not counted: 3 columns and 2 rows give
    // 5. The product is made in 64 bits, as two large counts could overflow an int.
    const long long total = static_cast<long long>(columns) * rows - 1;

    CWaitCursor wait;
    CVectrineDoc& doc = *m_pDoc;
    // Sorted by stacking first, so the copies are cloned and later added in the order in which the
    // originals lie over each other.
    pSelection->Sort(CSelection::SortStacking);
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    // The copies wait here and not in the selection, whose count the inner loop uses; otherwise
    // each cell would also clone the copies before it.
    CSelection copies(&doc);
    pSelection->RecalcBounds();
    const CRect bounds = pSelection->GetOutlineBounds();
    // Steps in 64 bits: a wide selection and a large space may not fit 32.
    const long long stepX = static_cast<long long>(dialog.m_nSpaceX) + bounds.Width();
    const long long stepY = static_cast<long long>(dialog.m_nSpaceY) + bounds.Height();
    long long made = 0;
    // The progress range is an int, so a larger total is capped at INT_MAX.
    VNProgress progress(0, static_cast<int>(std::min<long long>(total, INT_MAX)), 1);
    progress.ShowCaption(AfxGetMainWnd(), IDS_REPLICATING);
    progress.Restart();
    for (int r = 0; r < rows && made < total; ++r) {
        for (int c = 0; c < columns && made < total; ++c) {
            if (r == 0 && c == 0)
                continue;
            ++made;
            progress.Step();
            // The shift is measured from the originals and not from the cell before. With a width
            // of 5000 and a space of 500 a column step is 5500, and the third column (c = 2) moves
            // by 11000.
            const Q2DLtGeneral move(Q2DLtTranslate(static_cast<double>(c * stepX), static_cast<double>(r * stepY)));
            for (int i = 0; i < pSelection->GetCount(); ++i) {
                CBaseDoPtr copy(pSelection->GetItem(i)->Clone());
                copy->Transform(move);
                copies.Add(copy.Get(), spread);
            }
        }
    }
    progress.Complete();
    AddCopies(copies, IDS_CMD_REPLICATE);
}

void CTransformCt::OnTransformWizard()
{
    if (m_pDoc == nullptr || !Unlocked(1))
        return;
    CTransformDlg dialog(m_pView);
    // The profile holds whole percents: 100 there is a factor of 1.0 in the dialog, and the factor
    // is turned back into percents when saved.
    dialog.m_dScale = ReadSetting(L"UserTransform", L"Scale", 100) * 0.01;
    dialog.m_nRotation = NormaliseAngle(ReadSetting(L"UserTransform", L"Rotation", 0));
    dialog.m_nX = ReadSetting(L"UserTransform", L"X", 0);
    dialog.m_nY = ReadSetting(L"UserTransform", L"Y", 0);
    dialog.m_nCopies = ReadSetting(L"UserTransform", L"Copies", 1);
    dialog.m_bApplyToCopies = ReadSetting(L"UserTransform", L"ApplyToCopies", TRUE) != 0;
    if (dialog.DoModal() != IDOK)
        return;
    const int angle = NormaliseAngle(dialog.m_nRotation);
    WriteSetting(L"UserTransform", L"Scale", static_cast<int>(dialog.m_dScale * 100.0));
    WriteSetting(L"UserTransform", L"Rotation", angle);
    WriteSetting(L"UserTransform", L"X", dialog.m_nX);
    WriteSetting(L"UserTransform", L"Y", dialog.m_nY);
    WriteSetting(L"UserTransform", L"Copies", dialog.m_nCopies);
    WriteSetting(L"UserTransform", L"ApplyToCopies", dialog.m_bApplyToCopies ? 1 : 0);
    // The offsets and the number of copies take part only when copies are made; in place, just the
    // scale and the angle count.
    if (dialog.m_bApplyToCopies)
        TransformCopies(dialog.m_dScale, angle, dialog.m_nCopies, dialog.m_nX, dialog.m_nY);
    else
        TransformInPlace(dialog.m_dScale, angle);
}

// Each copy goes one step further than the one before it, and the originals stay as they are.
// OnTransformWizard has made sure of m_pDoc and an unlocked selection; the view and the layer are
// checked here.
void CTransformCt::TransformCopies(double scale, int angle, int copies, int dx, int dy)
{
    CSelection& selection = *GetSelection();
    const int spread = selection.GetSpreadIndex();
    if (m_pView == nullptr || !m_pView->CheckCurrentLayerEditable(spread))
        return;
    CWaitCursor wait;
    CVectrineDoc& doc = *m_pDoc;
    selection.Sort(CSelection::SortStacking);
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginChange);
    selection.RecalcBounds();
    const CRect bounds = selection.GetOutlineBounds();
    const CPoint centre(bounds.left + (bounds.right - bounds.left) / 2, bounds.top + (bounds.bottom - bounds.top) / 2);
    // Each += adds a transform that acts after those before it: the centre of the whole selection
    // goes to the origin, scale and turn act around it, the offset is added, and the last shift
    // takes it back. Without the first and last shifts the copies would scale and turn around the
    // drawing's origin.
    Q2DLtGeneral step(Q2DLtTranslate(-centre.x, -centre.y));
    step += Q2DLtScale(scale, scale);
    step += Q2DLtRotate(angle);
    step += Q2DLtTranslate(dx, dy);
    step += Q2DLtTranslate(centre.x, centre.y);
    Q2DLtGeneral total;
    int sum = 0;
    CSelection kept(&doc);
    VNProgress progress(0, std::max(copies, 0), 1);
    progress.ShowCaption(AfxGetMainWnd(), IDS_TRANSFORMING);
    progress.Restart();
    for (int n = 1; n <= copies; ++n) {
        progress.Step();
        // total starts as no change and takes up one step per copy. At a scale of 0.5, an offset
        // of 1000 and no turn, the first copy is half size with its centre 1000 away, and the
        // second is a quarter of the size at 500 + 1000 = 1500.
        total += step;
        // Adds the angle and wraps at a full turn, so that sum stays below 36000 and fits an
        // unsigned short. For 9000 it runs through 9000, 18000, 27000 and back to 0.
        sum = sum >= 36000 - angle ? sum + angle - 36000 : sum + angle;
        for (int i = 0; i < selection.GetCount(); ++i) {
            CBaseDoPtr copy(selection.GetItem(i)->Clone());
            copy->Transform(total);
            copy->AddRotation(static_cast<unsigned short>(sum));
            // Copies shrunk to nothing are dropped.
            const CRect box = copy->GetBoundsRect(0);
            // Both sides must be under 10 for the size test to drop a copy, so a long thin one
            // passes it. Later copies are still made, since total went on before this test.
            if (copy->IsDegenerate() || (box.Width() < 10 && box.Height() < 10))
                continue;
            kept.Add(copy.Get(), spread);
        }
    }
    // Called even if no copy was kept, because the open group and the change are ended there.
    AddCopies(kept, IDS_CMD_TRANSFORM);
    progress.Complete();
}

// Turns and scales each object around its own centre, unlike TransformCopies, which uses the
// centre of the whole selection. The objects therefore keep their places relative to each other.
void CTransformCt::TransformInPlace(double scale, int angle)
{
    CVectrineDoc& doc = *m_pDoc;
    CSelection& selection = *GetSelection();
    doc.OpenCmdGroup();
    doc.BroadcastHint(DocHint::BeginEdit, &selection);
    const CString description = QCResString(IDS_CMD_TRANSFORM);
    UndoDoc::AddUndoEvent(&doc, new CUndoEdit(selection), &description);
    for (int i = 0; i < selection.GetCount(); ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        const CRect box = pObject->GetBoundsRect(0);
        const CPoint centre(box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2);
        Q2DLtGeneral transform(Q2DLtTranslate(-centre.x, -centre.y));
        // Turn and scale stand the other way round than in TransformCopies. As the scale is the
        // same on both axes, the order makes no difference to the result.
        transform += Q2DLtRotate(angle);
        transform += Q2DLtScale(scale, scale);
        transform += Q2DLtTranslate(centre.x, centre.y);
        pObject->Transform(transform);
        pObject->AddRotation(static_cast<unsigned short>(angle));
    }
    doc.BroadcastHint(DocHint::EndEdit, &selection);
    doc.CloseCmdGroup();
}
