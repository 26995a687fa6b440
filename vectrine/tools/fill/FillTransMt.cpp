/*
 * Keeps one fill editor behind the tool and passes it the mouse, key, cursor and feedback calls
 * the view makes on the tool. A document update reads the selected object's fill, SetEditedFill
 * builds the matching editor through CreateEditorForFill, and later input goes to whatever
 * m_pEditor then holds. The constructor and Deactivate put a null editor there, which is why the
 * plain forwards do not test the pointer. The last part converts opacity percentages and fills the
 * list of fill kinds.
 */
#include "tools/fill/FillTransMt.h"

#include "Vectrine/FillToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "tools/fill/AxesFillMt.h"
#include "tools/fill/BitmapFillMt.h"
#include "tools/fill/ConicalFillMt.h"
#include "tools/fill/EllipticalFillMt.h"
#include "tools/fill/FillMt.h"
#include "tools/fill/FourColourFillMt.h"
#include "tools/fill/FractalFillMt.h"
#include "tools/fill/LinearFillMt.h"
#include "tools/fill/MeshFillMt.h"
#include "tools/fill/NullFillMt.h"
#include "tools/fill/RadialFillMt.h"
#include "tools/fill/SquareFillMt.h"
#include "tools/fill/ThreeColourFillMt.h"
#include "view/VectrineView.h"
#include "view/ViewHit.h"

#include <Common/ResString.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>

#include <cmath>

IMPLEMENT_DYNAMIC(CFillTransMt, CBaseMt)

CFillTransMt::CFillTransMt() : m_pEditor(new CNullFillMt(this, QuarnGDI::CFill::GetNull())) {}

CFillTransMt::~CFillTransMt() = default;

int CFillTransMt::GetColourTarget() const { return m_pView != nullptr ? m_pView->GetColourTarget() : 1; }

// Opacity turns into its complement on the 0 to 255 scale, rounded to the nearest step: 25 percent
// gives floor(63.75 + 0.5) = 64 and so level 191. The clamp holds percentages outside 0 to 100 to
// the ends.
int CFillTransMt::PercentToLevel(double percent)
{
    return std::clamp(255 - static_cast<int>(std::floor(percent * 255.0 / 100.0 + 0.5)), 0, 255);
}

// Scales without taking the complement, so it does not undo PercentToLevel by itself: level 191
// gives 75, while the opacity it came from was 25.
int CFillTransMt::LevelToPercent(int level) { return static_cast<int>(std::floor(level * 100.0 / 255.0 + 0.5)); }

// --- editors --------------------------------------------------------------------------

CFillSubMt* CFillTransMt::CreateEditorForFill(const QuarnGDI::CFill& fill)
{
    // Transparencies take the editor of the fill kind they derive from; the
    // radial test comes before the elliptical one.
    if (fill.IsNone() || fill.IsSolid())
        return new CNullFillMt(this, fill);
    // The casts also accept derived types, so a class that derives from another one in this chain
    // has to be tested before it.
    if (dynamic_cast<const QuarnGDI::CFillLinear*>(&fill) != nullptr)
        return new CLinearFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillRadial*>(&fill) != nullptr)
        return new CRadialFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillThreeColour*>(&fill) != nullptr)
        return new CThreeColourFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillFourColour*>(&fill) != nullptr)
        return new CFourColourFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillFractal*>(&fill) != nullptr)
        return new CFractalFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillSquare*>(&fill) != nullptr)
        return new CSquareFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillEllipse*>(&fill) != nullptr)
        return new CEllipticalFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillConical*>(&fill) != nullptr)
        return new CConicalFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillBitmap*>(&fill) != nullptr)
        return new CBitmapFillMt(this, fill);
    if (dynamic_cast<const QuarnGDI::CFillDiscreteMesh*>(&fill) != nullptr)
        return new CMeshFillMt(this, fill);
    return new CNullFillMt(this, fill);
}

void CFillTransMt::SetEditedFill(const QuarnGDI::CFill& fill)
{
    // The new editor is built and bound first so that its runtime class can be compared. When the
    // class is unchanged it is dropped at the end of the method and the present editor takes the
    // fill instead.
    std::unique_ptr<CFillSubMt> editor(CreateEditorForFill(fill));
    editor->Bind(m_pDoc, m_pView);
    if (m_pEditor) {
        m_pEditor->Deactivate(m_pView);
        if (m_pEditor->GetRuntimeClass() == editor->GetRuntimeClass()) {
            m_pEditor->SetFill(fill);
        } else {
            // The old editor may be running the handler that got here: it
            // lives on until the next change of editor.
            m_pParked = std::move(m_pEditor);
            m_pEditor = std::move(editor);
        }
    } else {
        m_pEditor = std::move(editor);
    }
    // The reset goes first because the fill step adds ids, and an editor that was kept has been
    // through it before.
    m_pEditor->ResetContextToolbarIds();
    m_pEditor->FillContextToolbarIds();
    m_pEditor->Activate(m_pView);
}

void CFillTransMt::OnAttach() { m_pEditor->Bind(m_pDoc, m_pView); }

void CFillTransMt::Activate(CVectrineView* pView)
{
    m_pEditor->Activate(pView);
    CBaseMt::Activate(pView);
}

void CFillTransMt::Deactivate(CVectrineView* pView)
{
    // The feedback has to go while m_pEditor is still the editor that drew it, since DrawFeedback
    // forwards to m_pEditor.
    HideFeedback(pView);
    m_pEditor->Deactivate(pView);
    // Parked for the same reason as in SetEditedFill; the null editor put in its place keeps the
    // forwards valid.
    m_pParked = std::move(m_pEditor);
    m_pEditor.reset(new CNullFillMt(this, QuarnGDI::CFill::GetNull()));
    m_pEditor->Bind(m_pDoc, m_pView);
}

void CFillTransMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    // Updates that arrive while the editor applies its own changes are dropped; acting on them
    // would replace or refill the editor in the middle of its drag.
    if (m_pEditor->IsApplying())
        return;
    if (hint == 0 || (hint & (DocHint::EndChange | DocHint::EndEdit)) != 0) {
        CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
        CFilledDo* pObject = GetSingleFilledDo(pSelection);
        const QuarnGDI::CFill* pFill = pObject != nullptr ? GetObjectFill(*pObject) : nullptr;
        // An object for which GetObjectFill gives null counts as nothing to edit. The pointer tool
        // is asked for only when this tool is the view's current one, so an update cannot pull the
        // user out of another tool.
        if (pFill != nullptr)
            SetEditedFill(*pFill);
        else if (m_pView != nullptr && m_pView->GetTool() == this)
            SendCommand(ID_TOOL_POINTER);
        return;
    }
    if ((hint & DocHint::ColourTarget) != 0) {
        // The change of tool stands between BeginEdit and EndEdit, and EndEdit is among the hints
        // on which the branch above reads the selection again.
        if (m_pDoc != nullptr)
            m_pDoc->BroadcastHint(DocHint::BeginEdit);
        if (m_pView != nullptr)
            m_pView->SetToolByClass(RUNTIME_CLASS(CFillMt));
        if (m_pDoc != nullptr)
            m_pDoc->BroadcastHint(DocHint::EndEdit);
        return;
    }
    m_pEditor->OnDocumentUpdate(pView, pSender, hint, pHint);
}

// --- forwarding -----------------------------------------------------------------------

BOOL CFillTransMt::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pEditor && m_pEditor->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CBaseMt::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

bool CFillTransMt::AcceptsTyping() const { return m_pEditor->AcceptsTyping(); }
int CFillTransMt::IsCreationTool() const { return m_pEditor->IsCreationTool(); }

void CFillTransMt::HitTestToolPart(CVectrineView* pView, const CPoint& layout, CViewHit& hit)
{
    m_pEditor->HitTestToolPart(pView, layout, hit);
}

void CFillTransMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    m_pEditor->DrawFeedback(pView, pScreen, erasing);
}

void CFillTransMt::OnMouseMove(CVectrineView* pView, UINT flags, const CPoint& window)
{
    m_pEditor->OnMouseMove(pView, flags, window);
}

void CFillTransMt::OnLButtonDown(CVectrineView* pView, UINT flags, const CPoint& window)
{
    // The null editor has no fill to lay out. Depending on PickOleDragMode the press either just
    // selects, or makes a default fill and then goes on to the editor, so that one drag lays the
    // new fill out.
    if (m_pEditor->IsNullEditor() && !m_pEditor->IsDragging()) {
        if (PickOleDragMode(flags) == 0) {
            SelectAtPoint(flags, pView->WindowToLayout(window));
            return;
        }
        CreateDefaultFill();
        m_pEditor->SetNamedChange(false);
    }
    m_pEditor->OnLButtonDown(pView, flags, window);
}

void CFillTransMt::OnLButtonUp(CVectrineView* pView, UINT flags, const CPoint& window)
{
    // Set before the release is forwarded, so the editor's end of drag finds the flag on again
    // after a press that turned it off.
    m_pEditor->SetNamedChange(true);
    m_pEditor->OnLButtonUp(pView, flags, window);
}

void CFillTransMt::OnRButtonDown(CVectrineView* pView, UINT flags, const CPoint& window)
{
    m_pEditor->OnRButtonDown(pView, flags, window);
}

void CFillTransMt::OnRButtonUp(CVectrineView* pView, UINT flags, const CPoint& window)
{
    m_pEditor->OnRButtonUp(pView, flags, window);
}

void CFillTransMt::OnRButtonDblClk(CVectrineView* pView, UINT flags, const CPoint& window)
{
    m_pEditor->OnRButtonDblClk(pView, flags, window);
}

void CFillTransMt::OnEscape(CVectrineView* pView) { m_pEditor->OnEscape(pView); }
void CFillTransMt::OnViewChanged(CVectrineView* pView) { m_pEditor->OnViewChanged(pView); }

void CFillTransMt::OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    m_pEditor->OnKeyDown(pView, key, repeat, flags);
}

void CFillTransMt::OnKeyUp(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    m_pEditor->OnKeyUp(pView, key, repeat, flags);
}

BOOL CFillTransMt::OnChar(CVectrineView* pView, UINT key, UINT repeat, UINT flags)
{
    return m_pEditor->OnChar(pView, key, repeat, flags);
}

void CFillTransMt::FillContextToolbarIds()
{
    // The editor's list is rebuilt before it is copied, as it can depend on the present number of
    // keys.
    m_pEditor->ResetContextToolbarIds();
    m_pEditor->FillContextToolbarIds();
    for (UINT id : m_pEditor->GetContextToolbarIds())
        AddContextToolbarId(id);
}

bool CFillTransMt::GetCursor(HCURSOR& cursor) { return m_pEditor->GetCursor(cursor); }

bool CFillTransMt::GetStatusText(CString& text, CSelectionBox& box) { return m_pEditor->GetStatusText(text, box); }

bool CFillTransMt::SetupSelectionBox(CSelectionBox& box) { return m_pEditor->SetupSelectionBox(box); }

// --- colours and levels ---------------------------------------------------------------

QuarnGDI::CFill* CFillTransMt::GetCurrentFillColour() const
{
    return m_pEditor ? m_pEditor->GetFillColour() : nullptr;
}

QuarnGDI::CFill* CFillTransMt::GetCurrentLineColour() const
{
    return m_pEditor ? m_pEditor->GetLineColour() : nullptr;
}

// Key -1 stands for the selected key; CGradientFillMt::SetLevel resolves it through HandleToKey.
void CFillTransMt::SetTransparencyLevel(int level) { m_pEditor->SetLevel(level, -1); }

// --- the Fill Types box ---------------------------------------------------------------

CComboBox* CFillTransMt::FindKindBox()
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == nullptr || pMain->GetSafeHwnd() == nullptr)
        return nullptr;
    // MFC wraps a window it has no permanent object for in a plain CWnd, so the cast gives null
    // for such a window as well as for a missing one.
    return dynamic_cast<CComboBox*>(pMain->GetDescendantWindow(ID_FILL_TYPES, FALSE));
}

void CFillTransMt::ShowKind(CComboBox& box, UINT firstString, int count, int kind)
{
    // The fill and transparency tools share the box, each with its own list.
    CString first;
    if (box.GetCount() > 0)
        box.GetLBText(0, first);
    // The count and the first string tell the two lists apart, so lists that share both would not
    // be exchanged. The string ids must run on from firstString in the order of the kinds, because
    // the index doubles as the kind.
    if (box.GetCount() != count || first != QCResString(firstString)) {
        box.ResetContent();
        for (int i = 0; i < count; ++i)
            box.AddString(QCResString(firstString + static_cast<UINT>(i)));
    }
    // After ResetContent the current selection is -1, so a refilled box gets its kind here. An
    // open list is left alone to keep the user's highlight in place.
    if (!box.GetDroppedState() && box.GetCurSel() != kind)
        box.SetCurSel(kind);
}
