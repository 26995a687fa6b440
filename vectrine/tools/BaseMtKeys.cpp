// The tool base's keys: the drawing view's key commands, the arrow-key move
// and resize of the selection, Tab through the objects, and typing that
// switches to the text tool.
#include "tools/BaseMt.h"

#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "dialogs/TipMan.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/web/WebLayer.h"
#include "model/objects/BaseDo.h"
#include "model/objects/GroupDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocChangeScope.h"
#include "tools/ObjectFlat.h"
#include "view/VectrineView.h"

#include <afxres.h>

#include <algorithm>

namespace {

// Command id that OnKeyPreview sends to ask for the text tool; whether a switch took place is
// judged afterwards by comparing the view's tool pointers.
constexpr UINT kTextToolCommand = 32875;

// Virtual-key codes of letters and of the main digit row equal their upper-case ASCII codes, so
// plain ranges do. Punctuation and the numeric keypad have other codes and do not count as typing
// here.
bool IsTypingKey(UINT key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

bool IsArrowKey(UINT key) { return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN; }

// A layer Tab may step into.
bool Qualifies(const CSpread& spread, const CLayer* pLayer, bool editAll)
{
    // An empty layer is refused here, so that after the walk in SelectNextObject both index 0 and
    // the last index name a real object.
    if (pLayer == nullptr || (pLayer->GetFlags() & 0x1) != 0 || (pLayer->GetFlags() & 0x4) == 0 || pLayer->GetCount() == 0)
        return false;
    // Unless all layers are open to editing, Tab stays on the spread's current layer and its web
    // layer.
    return editAll || pLayer == spread.GetCurrentLayer() || pLayer == static_cast<const CLayer*>(spread.GetWebLayer());
}

// Maps SelectNextObject's layer numbers to layers: -1 is the web layer and 0 up to the count less
// one are the ordinary ones. Other numbers give null, which the caller relies on when it starts
// one past the last layer.
const CLayer* LayerAt(const CSpread& spread, int index)
{
    if (index == -1)
        return spread.GetWebLayer();
    return index >= 0 && index < spread.GetLayerCount() ? spread.GetLayer(index) : nullptr;
}

} // namespace

// Order matters here: the preview may hand the key to another tool, the modifier step refreshes
// the hit or the drag, and only then are commands considered. The result tells whether the key was
// used up.
bool CBaseMt::HandleKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (OnKeyPreview(key, repeat, flags))
        return true;
    OnModifierKey(key, repeat, flags);
    // During a drag the key counts as handled once the modifier step has run, so no delete, paste
    // or arrow move can start while the selection is being dragged.
    if (m_bDragging)
        return true;
    const bool shift = IsShiftDown();
    const bool ctrl = IsCtrlDown();
    const bool alt = IsAltDown();
    switch (key) {
    case VK_BACK:
        SendCommand(ID_EDIT_CLEAR);
        return true;
    case VK_TAB:
        SelectNextObject();
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        KeyboardMove(key, true);
        return true;
    case VK_INSERT:
        // Ctrl is tested first and wins when Shift is held too. Insert without either sends
        // nothing but is still reported as handled.
        if (ctrl)
            SendCommand(ID_EDIT_COPY);
        else if (shift)
            SendCommand(ID_EDIT_PASTE);
        return true;
    case VK_DELETE:
        SendCommand(shift ? ID_EDIT_CUT : ID_EDIT_CLEAR);
        return true;
    default:
        break;
    }
    if (ctrl && key == 'V') {
        SendCommand(ID_EDIT_PASTE);
        return true;
    }
    if (ctrl && key == 'X') {
        SendCommand(ID_EDIT_CUT);
        return true;
    }
    // Ctrl+C copies, as the Edit menu says; so does Ctrl+Y where the
    // accelerators leave it to the tool (they make it Redo).
    if (ctrl && (key == 'C' || key == 'Y')) {
        SendCommand(ID_EDIT_COPY);
        return true;
    }
    // Typing with nothing to type into: the text-objects tip says how to
    // make one; the key is taken so that nothing else acts on it.
    if (!IsTypingKey(key) || AcceptsTyping() || ctrl || alt)
        return false;
    if (CTipMan* pTips = GetTipMan())
        pTips->ShowTipOnMainWnd(IDS_TIP_TEXT_OBJECTS);
    return true;
}

// The release of an arrow key ends the move that HandleKeyDown began and is reported as handled
// even when no move was pending.
bool CBaseMt::HandleKeyUp(UINT key, UINT repeat, UINT flags)
{
    OnModifierKey(key, repeat, flags);
    if (!IsArrowKey(key))
        return false;
    KeyboardMove(key, false);
    return true;
}

// Lets Shift, Ctrl or Alt take effect without a mouse movement: a running drag is updated with the
// new flags, otherwise the point under the cursor is hit-tested again.
void CBaseMt::OnModifierKey(UINT key, UINT, UINT flags)
{
    // Auto-repeats carry the previous-state bit without a transition.
    const bool previous = (flags & 0x4000) != 0;
    // The two bits agree on a first press (0 and 0) and on a release (1 and 1). An auto-repeat has
    // 1 and 0 and is dropped, so holding a modifier does not repeat the work.
    const bool transition = (flags & 0x8000) != 0;
    if (previous != transition)
        return;
    if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
        return;
    // Key messages carry no MK_ flags, so they are rebuilt from the key state. A drag also gets
    // MK_LBUTTON, because its update expects the flags of a mouse message with the button held.
    UINT mouse = 0;
    if (IsShiftDown())
        mouse |= MK_SHIFT;
    if (IsCtrlDown())
        mouse |= MK_CONTROL;
    if (m_bDragging) {
        // Feedback is inverted onto the screen, so it has to come off in its old shape before the
        // update changes the drag, and go back on in the new one.
        SuspendFeedback();
        OnDragUpdate(mouse | MK_LBUTTON);
        ResumeFeedback();
    } else {
        HitTest(mouse, GetCursorLayout());
    }
    if (m_pView != nullptr)
        m_pView->UpdateMouseFeedback(3);
}

// Typing with exactly one object selected that has one of the two story permissions switches to
// the text tool and replays the key there. Returning false leaves the key to the rest of
// HandleKeyDown.
bool CBaseMt::OnKeyPreview(UINT key, UINT repeat, UINT flags)
{
    if (m_bDragging || !IsTypingKey(key) || IsCtrlDown() || IsAltDown() || m_pView == nullptr)
        return false;
    CSelection* pSelection = m_pView->GetSelection();
    if (pSelection == nullptr || pSelection->GetCount() != 1)
        return false;
    const CBaseDo* pObject = pSelection->GetItem(0);
    if (!pObject->HasStoryPermission(4) && !pObject->HasStoryPermission(0))
        return false;
    CBaseMt* pBefore = m_pView->GetTool();
    SendCommand(kTextToolCommand);
    CBaseMt* pNow = m_pView->GetTool();
    // Without a text tool nothing switched: the key goes its usual way.
    if (pNow == nullptr || pNow == pBefore)
        return false;
    // The new tool gets the original key, repeat count and flags, so the character that caused the
    // switch is not lost.
    pNow->OnKeyDown(m_pView, key, repeat, flags);
    return true;
}

// --- the arrow-key move -----------------------------------------------------------------

void CBaseMt::KeyboardMove(UINT key, bool down)
{
    // Key-downs add up in m_nudge and move an inverted outline, while the objects stay where they
    // are. The key-up applies the sum through one MoveSelection, so a long auto-repeat becomes a
    // single change.
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return;
    if (!down) {
        // With two arrows held, the first release applies the move; the second then finds nothing
        // pending and leaves.
        if (!m_bNudgePending)
            return;
        m_bNudgePending = false;
        // A second drawing with the same m_ltNudge takes the inverted outline off, so this has to
        // come before the transform is reset.
        DrawNudgeOutline();
        pSelection->RecalcBounds();
        const CRect before = pSelection->GetOutlineBounds();
        CRect after = before;
        m_ltNudge.ApplyToMaxRect(after);
        after.NormalizeRect();
        const bool sized = after.Width() != before.Width() || after.Height() != before.Height();
        const bool moved = after.TopLeft() != before.TopLeft();
        // The title follows from how the bounds change. From 0,0-100,50, a result of 10,0-110,50
        // is a move, 0,0-110,50 a size, and 10,0-120,50, which changes both corner and width, a
        // transform.
        const UINT title = !sized ? IDS_TOOL_MOVE : moved ? IDS_TOOL_TRANSFORM : IDS_TOOL_SIZE;
        MoveSelection(m_ltNudge, title);
        // MoveSelection takes m_ltNudge by reference, so the state is cleared after it. The next
        // arrow press then starts from an identity transform and zero sums.
        m_nudgeOutline = Q2DPolyPolyCurve();
        m_ltNudgePreview.SetToIdentity();
        m_ltNudge.SetToIdentity();
        std::fill(std::begin(m_nudge), std::end(m_nudge), 0);
        ResumeFeedback();
        return;
    }
    if (m_bNudgePending) {
        // Takes off the outline drawn for the previous step while m_ltNudge still holds the
        // transform it was drawn with.
        DrawNudgeOutline();
    } else {
        // The first press takes the outline once; repeats reuse it, as the selection does not
        // change until the release. The SuspendFeedback below is matched by the ResumeFeedback on
        // key-up.
        m_nudgeOutline = Q2DPolyPolyCurve();
        pSelection->GetOutline(m_nudgeOutline);
        m_ltNudge.SetToIdentity();
        m_bNudgePending = true;
        std::fill(std::begin(m_nudge), std::end(m_nudge), 0);
        SuspendFeedback();
    }
    int step = CPreferences::Tools().GetNudgeDistance();
    // Ctrl gives fine steps of a tenth, in whole units: a distance of 25 becomes 2.
    if (IsCtrlDown())
        step /= 10;
    const bool shift = IsShiftDown();
    // Shift sends the step to the width and height sums (2 and 3), otherwise to the move sums (0
    // and 1). The sums are separate, so one pending nudge can both move and resize if Shift
    // changes between steps.
    int& horizontal = m_nudge[shift ? 2 : 0];
    int& vertical = m_nudge[shift ? 3 : 1];
    switch (key) {
    case VK_RIGHT: horizontal += step; break;
    case VK_LEFT: horizontal -= step; break;
    case VK_DOWN: vertical += step; break;
    case VK_UP: vertical -= step; break;
    default: break;
    }
    const CRect box = pSelection->GetBox(false);
    // A box with no width (or height) to scale moves instead.
    if (box.Width() <= 1) {
        // The transform from box to target would have to scale a width of next to nothing, so the
        // change joins the move: sums of 0, 0, 5, 0 become 5, 0, 0, 0.
        m_nudge[0] += m_nudge[2];
        m_nudge[2] = 0;
    }
    if (box.Height() <= 1) {
        m_nudge[1] += m_nudge[3];
        m_nudge[3] = 0;
    }
    CRect target = box;
    target.right += m_nudge[2];
    target.bottom += m_nudge[3];
    if (m_nudge[2] != 0 && target.Width() < 10)
        target.right += step;
    if (m_nudge[3] != 0 && target.Height() < 10)
        target.bottom += step;
    m_ltNudgePreview.Set(target, box);
    const Q2DLtGeneral selection = pSelection->GetTransform();
    // The steps apply in the order added: back through the selection's own transform, resize
    // there, forward again, then move. A turned selection thus grows along its own axes but moves
    // along the spread's. Unturned, with a box from 0 to 100, width +10 and move +5, x = 100 goes
    // to 110 and then 115.
    m_ltNudge = selection.GetInverse();
    m_ltNudge += m_ltNudgePreview;
    m_ltNudge += selection;
    m_ltNudge += Q2DLtGeneral(1, 0, m_nudge[0], 0, 1, m_nudge[1]);
    DrawNudgeOutline();
    m_pView->UpdateMouseFeedback(18);
}

// Draws in the inverting mode, so calls come in pairs: one shows the outline and the next, with
// m_ltNudge unchanged, removes it. The outline is in spread coordinates and passes through nudge,
// layout and window transforms in that order.
void CBaseMt::DrawNudgeOutline()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || m_pView->GetSafeHwnd() == nullptr)
        return;
    Q2DLtGeneral toWindow = m_ltNudge;
    toWindow += GetSpreadToLayout(pSelection->GetSpreadIndex());
    toWindow += m_pView->m_ltLayoutToWindow;
    CClientDC dc(m_pView->GetSafeHwnd());
    if (dc.GetSafeHdc() == nullptr)
        return;
    DrawOutline(dc, m_nudgeOutline, toWindow, RGB(0, 0, 255));
}

// --- Tab --------------------------------------------------------------------------------

void CBaseMt::SelectNextObject()
{
    if (m_bDragging || m_pView == nullptr || m_pDoc == nullptr)
        return;
    CSelection* pSelection = m_pView->GetSelection();
    if (pSelection == nullptr)
        return;
    const bool backwards = IsShiftDown();
    // When the single selected object's outermost container is a group, Tab cycles inside that
    // group instead of walking the layers.
    if (pSelection->GetCount() == 1) {
        const CBaseDo* pOuter = pSelection->GetItem(0)->GetOutermostContainer(true);
        if (pOuter != nullptr && pOuter->IsKindOf(RUNTIME_CLASS(CGroupDo))) {
            SelectNextInGroup();
            return;
        }
    }
    CSpread* pSpread = nullptr;
    int spreadIndex = 0;
    int layer = -1;
    // Far enough below zero that one step either way stays negative, which forces the layer walk
    // when nothing is selected. Forwards, the walk goes from -1 to layer 0 and its first object;
    // backwards, from the layer count to the last layer and its last object.
    int index = -10;
    if (pSelection->GetCount() > 0) {
        pSelection->Sort();
        pSpread = pSelection->GetSpread();
        spreadIndex = pSelection->GetSpreadIndex();
        // After sorting, a multiple selection continues from its last object when going backwards
        // and from its first when going forwards.
        const CBaseDo* pReference = pSelection->GetItem(backwards ? pSelection->GetCount() - 1 : 0);
        layer = pSpread != nullptr ? pSpread->FindLayerIndexOfObject(pReference, index) : -1;
        if (layer < 0 && pSpread != nullptr) {
            layer = -1;
            index = pSpread->GetWebLayer()->IndexOf(pReference);
        }
    } else {
        spreadIndex = m_pView->GetCurrentSpreadIndex();
        pSpread = m_pDoc->GetSpread(spreadIndex);
        layer = backwards && pSpread != nullptr ? pSpread->GetLayerCount() : -1;
    }
    if (pSpread == nullptr)
        return;
    const bool editAll = CPreferences::Layers().IsEditAllLayers();
    const int step = backwards ? -1 : 1;
    const int startLayer = layer;
    const int startIndex = index;
    int next = index + step;
    const CLayer* pLayer = LayerAt(*pSpread, layer);
    if (pLayer == nullptr || next < 0 || next >= pLayer->GetCount()) {
        // Walk the layers (the web layer is -1), wrapping at both ends,
        // until one has something Tab may select.
        const int count = pSpread->GetLayerCount();
        pLayer = nullptr;
        // There are count + 1 places including the web layer, so the walk can return to its
        // starting layer. With one layer of three objects, the last selected and an empty web
        // layer, it goes from 0 to -1 and back to 0, and picks the first object.
        for (int tries = 0; tries <= count + 1; ++tries) {
            layer += step;
            if (layer < -1)
                layer = count - 1;
            else if (layer >= count)
                layer = -1;
            const CLayer* pCandidate = LayerAt(*pSpread, layer);
            if (Qualifies(*pSpread, pCandidate, editAll)) {
                pLayer = pCandidate;
                break;
            }
        }
        if (pLayer == nullptr)
            return;
        next = backwards ? pLayer->GetCount() - 1 : 0;
    }
    // Coming back to the starting object means there is nothing else to select, so the selection
    // is left alone.
    if ((layer == startLayer && next == startIndex) || next < 0 || next >= pLayer->GetCount())
        return;
    CDocChangeScope scope(*m_pDoc);
    m_pView->SelectObject(pLayer->GetItem(next), spreadIndex, true);
}

void CBaseMt::SelectNextInGroup()
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0 || m_pDoc == nullptr)
        return;
    CBaseDo* pOuter = pSelection->GetItem(0)->GetOutermostContainer(true);
    if (pOuter == nullptr)
        return;
    // Flattening turns nested groups into one list, so Tab steps through the leaves whatever their
    // depth.
    CVObjectFlat flat;
    flat.Flatten(*pOuter);
    const CBaseDoVector& leaves = flat.GetObjects();
    if (leaves.empty())
        return;
    const bool backwards = IsShiftDown();
    const CBaseDo* pKey = pSelection->GetKeyObject() != nullptr ? pSelection->GetKeyObject() : pSelection->GetItem(0);
    const auto found = std::find(leaves.begin(), leaves.end(), pKey);
    const int count = static_cast<int>(leaves.size());
    int next;
    // A key object that is not among the leaves has no position to step from, so Tab enters at the
    // first leaf, or at the last when going backwards.
    if (found == leaves.end())
        next = backwards ? count - 1 : 0;
    else
        next = (static_cast<int>(found - leaves.begin()) + (backwards ? count - 1 : 1)) % count;
    const int spread = pSelection->GetSpreadIndex();
    CDocChangeScope scope(*m_pDoc);
    m_pView->SelectObject(leaves[next].Get(), spread, true);
}
