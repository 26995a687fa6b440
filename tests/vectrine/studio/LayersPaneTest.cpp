// The Layers pane and its list in the running program: rows in layer and
// frame order, the flag icons, rows dragged in both modes, the buttons and
// the onion-skin count. Input goes to the pane's windows; every change is
// checked on the document, and one Undo takes exactly that step away.
#include "AppTestSupport.h"

#include "Vectrine/CommandsRes.h"
#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "dialogs/AnsweredDialog.h"
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "studio/frame/StudioManager.h"
#include "studio/layers/LayersPane.h"
#include "view/VectrineView.h"

#include <Common/CmdStack.h>
#include <Q2DCurve.h>

#include <vector>

// Drives the running program's Layers pane through window messages and reads the outcome from the
// document's first spread and its command stack. One application object serves the whole suite, so
// the open document carries over from test to test; UseLayers therefore rebuilds the first spread
// and empties the undo stack before a test acts. Mouse, Click, Press and Command send their
// message and then pump the queue, so that refreshes have run before the next check. Rows reads
// the list from top to bottom and LayersBottomUp reads the spread by index, which lets a test
// compare what is shown with what is stored.
CVectrineApp theApp;

namespace {

// Created before the application starts and removed after the last test, so the program runs
// inside it for the whole suite.
PrivateWorld g_world;

using Names = std::vector<CString>;

// The items of the last menu tracked: id (0 a separator) and text.
std::vector<std::pair<int, CString>> g_menu;
// Takes the place of the popup menu once set with VnSetTrackPopupMenuHook: it copies the items and
// returns at once, so no menu waits for a user. The 0 it returns is what TrackPopupMenu gives
// under TPM_RETURNCMD when nothing is chosen.
UINT CaptureMenu(HMENU hMenu, UINT, int, int, HWND)
{
    // A second menu replaces the first, so a test can open two in a row and compare each by
    // itself.
    g_menu.clear();
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        // The zeroed buffer leaves an item without text, such as a separator, with an empty
        // string; the expected lists write it as { 0, L"" }.
        wchar_t text[128] = {};
        ::GetMenuStringW(hMenu, i, text, 127, MF_BYPOSITION);
        // GetMenuItemID gives 0 for a separator. For an item that opens a submenu it gives -1,
        // which the cast to int keeps as -1.
        g_menu.emplace_back(static_cast<int>(::GetMenuItemID(hMenu, i)), text);
    }
    return 0;
}

} // namespace

// The pointers are looked up again in each SetUp, but the document behind them is the one the
// previous test left. Each test therefore calls UseLayers before it acts, and TearDown puts the
// document back into drawing mode.
class LayersPaneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        // A failure here leaves the set-up at once. The pump after it lets the messages queued
        // during start-up run before the first test looks for a view.
        ASSERT_TRUE(StartApplication(theApp, {}));
        PumpMessages(theApp);
    }
    static void TearDownTestSuite() { g_world.Remove(); }

    void SetUp() override
    {
        PumpMessages(theApp);
        // A new document is made only when no view is active; otherwise the previous test's
        // document is used again.
        if (GetActiveVectrineView() == nullptr)
            Command(ID_FILE_NEW);
        view = GetActiveVectrineView();
        ASSERT_NE(view, nullptr);
        doc = view->GetDocument();
        pane = Frame()->GetStudioManager().GetLayersPane();
        ASSERT_NE(pane, nullptr);
        // The preferences belong to the program and not to the document, so each test sets the
        // ones that change how layers are shown and edited.
        CLayerPrefs& prefs = CPreferences::Layers();
        prefs.SetViewAllLayers(TRUE);
        prefs.SetEditAllLayers(FALSE);
        prefs.SetOnionSkinning(FALSE);
        // Five rows fit the list without scrolling.
        pane->MoveWindow(0, 0, 250, 200);
    }

    // Runs even when SetUp stopped at a failed assertion, so SetAnimation has to cope with a
    // document that was not found.
    void TearDown() override { SetAnimation(false); }

    static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd); }
    static void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        PumpMessages(theApp);
    }
    CLayersCtrl& List() { return pane->GetList(); }

    // For changes made straight on the spread, such as SetFlag or SetCurrentLayer: those do not go
    // through a command, so the hint tells the pane to read the layers again.
    void Broadcast(unsigned hint)
    {
        doc->OpenCmdGroup();
        doc->BroadcastHint(hint);
        doc->CloseCmdGroup();
        PumpMessages(theApp);
    }

    void SetAnimation(bool on)
    {
        // doc is still null when SetUp failed before assigning it, and TearDown comes here all the
        // same.
        if (doc == nullptr)
            return;
        // The hint after this goes out even if the type stays the same. UseLayers depends on that:
        // it is the only broadcast that brings its rebuilt layers into the list.
        doc->GetDocModel().SetType(on ? QuarnUiGdi::DocModel::TypeAnimation : QuarnUiGdi::DocModel::TypeDrawing);
        Broadcast(DocHint::LayerNames);
    }

    // The first spread with exactly these layers, bottom first, the top one
    // current; an empty undo stack.
    CSpread& UseLayers(const Names& names, bool animation = false)
    {
        CSpread& spread = *doc->GetSpread(0);
        // Layers go from the top down, so the indices of those left do not shift. Layer 0 is kept
        // and made over below, since the spread is not emptied of layers.
        while (spread.GetLayerCount() > 1)
            spread.DeleteLayer(spread.GetLayerCount() - 1);
        // The layer that is kept still has the name, flags and objects of the last test; all three
        // are reset, with the objects removed from the end.
        CLayer* pFirst = spread.GetLayer(0);
        pFirst->SetName(names.front());
        pFirst->SetFlags(CLayer::kDefaultFlags);
        while (pFirst->GetCount() > 0)
            pFirst->RemoveAt(pFirst->GetCount() - 1);
        for (size_t i = 1; i < names.size(); ++i) {
            // The smart pointer holds the layer only until the end of this pass; from then on the
            // spread keeps it.
            Kernel::CPtr<CLayer> layer(new CLayer(names[i]));
            layer->SetFlags(CLayer::kDefaultFlags);
            layer->SetSpread(&spread);
            // There is no SetCurrentLayer after this: a layer just added is current, so the last
            // name in the list ends up as the current layer.
            spread.AddLayer(layer.Get());
        }
        // The selection may still name objects that were taken off their layers above.
        doc->GetSelection().RemoveAll();
        doc->ClearCmdStack();
        // The tests count undo steps, so the stack needs room for those they record.
        doc->GetCmdStack().SetStackSize(50);
        SetAnimation(animation);
        return spread;
    }

    // Names in the order the user sees them. In a drawing this is the reverse of LayersBottomUp,
    // in an animation it is the same order.
    Names Rows()
    {
        Names rows;
        for (int r = 0; r < List().GetRowCount(); ++r)
            rows.push_back(List().GetRowName(r));
        return rows;
    }
    Names LayersBottomUp() const
    {
        Names names;
        const CSpread& spread = *doc->GetSpread(0);
        for (int i = 0; i < spread.GetLayerCount(); ++i)
            names.push_back(spread.GetLayer(i)->GetName());
        return names;
    }

    // Depth 0 is the newest step. With nothing to undo the text is empty, so a comparison fails
    // plainly instead of reading a step that is not there.
    CString UndoText() const
    {
        QCCmdStack& stack = doc->GetCmdStack();
        return stack.CanUndo(0) ? stack.GetUndo(0)->GetDescription(25) : CString();
    }
    int UndoCount() const { return doc->GetCmdStack().UndoSize(); }

    // Five pixels below the row's upper edge, in client coordinates, which holds only while the
    // list is not scrolled. The default x of 100 lies on the name, to the right of the flag icons.
    static CPoint RowPoint(int row, int x = 100) { return CPoint(x, row * CLayersCtrl::RowHeight + 5); }
    void Mouse(UINT message, CPoint at, UINT keys = 0)
    {
        List().SendMessage(message, keys, MAKELPARAM(at.x, at.y));
        PumpMessages(theApp);
    }
    void Click(int row, UINT keys = 0, int x = 100)
    {
        // The press reports the left button as down and the release does not, as Windows does.
        // Modifier keys such as MK_CONTROL are in both.
        Mouse(WM_LBUTTONDOWN, RowPoint(row, x), MK_LBUTTON | keys);
        Mouse(WM_LBUTTONUP, RowPoint(row, x), keys);
    }
    void Drag(int from, int to)
    {
        Mouse(WM_LBUTTONDOWN, RowPoint(from), MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, RowPoint(to), MK_LBUTTON);
        Mouse(WM_LBUTTONUP, RowPoint(to));
    }
    void Press(UINT id)
    {
        // The click is reported to the pane directly, so the button's own enabled state is not
        // asked here; tests check that state separately.
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(pane->GetButton(id).GetSafeHwnd()));
        PumpMessages(theApp);
    }

    CBaseDo* AddRectangle(CLayer* pLayer)
    {
        Q2DCurve curve;
        curve.AddRect(CRect(0, 0, 72000, 72000));
        // The pointer handed back does not own the object: it stays good while a layer or an undo
        // step holds the rectangle. Its sides are 72000 units, one inch.
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        doc->GetSpread(0)->AddObject(object.Get(), pLayer);
        return object.Get();
    }

    CVectrineView* view { nullptr };
    CVectrineDoc* doc { nullptr };
    LayersPane* pane { nullptr };
};

TEST_F(LayersPaneTest, RowsShowTheTopLayerFirstAndFramesInFrameOrder)
{
    // Layers are given bottom first, so index 2 must come out as row 0.
    UseLayers({ L"L0", L"L1", L"L2" });
    EXPECT_EQ(Rows(), (Names { L"L2", L"L1", L"L0" }));
    EXPECT_EQ(pane->GetTitle(), CString(L"Layers"));
    EXPECT_EQ(pane->GetHelpID(), 26u);
    EXPECT_TRUE(pane->GetButton(LayersPane::IdViewAll).IsWindowVisible());
    EXPECT_FALSE(pane->GetButton(LayersPane::IdOnionSkin).IsWindowVisible());
    EXPECT_EQ(pane->GetTip(LayersPane::IdAdd), CString(L"Add Layer"));
    EXPECT_EQ(pane->GetTip(LayersPane::IdMerge), CString(L"Merge all layers to the active layer"));

    // The same pane changes its title, help page, tips and buttons with the document type. Frame
    // order puts index 0 in row 0.
    UseLayers({ L"F0", L"F1", L"F2" }, true);
    EXPECT_EQ(Rows(), (Names { L"F0", L"F1", L"F2" }));
    EXPECT_EQ(pane->GetTitle(), CString(L"Frames"));
    EXPECT_EQ(pane->GetHelpID(), 132u);
    EXPECT_FALSE(pane->GetButton(LayersPane::IdViewAll).IsWindowVisible());
    EXPECT_TRUE(pane->GetButton(LayersPane::IdOnionSkin).IsWindowVisible());
    EXPECT_TRUE(pane->GetSkinCount().IsWindowVisible());
    EXPECT_EQ(pane->GetTip(LayersPane::IdUp), CString(L"Move Forward"));
    EXPECT_EQ(pane->GetTip(LayersPane::IdPaperTexture), CString(L"Apply Paper Texture"));
}

TEST_F(LayersPaneTest, TheAddButtonPutsANewCurrentLayerOnTopOrANewLastFrame)
{
    struct Case {
        bool animation;
        Names before;
        CString name;
        int row;
    };
    // The numbers 1, 2 and 4 show how the new name is found: the count of layers would give a
    // second "Layer 4", while going on from the highest number gives "Layer 5".
    for (const Case& c : { Case { false, { L"Layer 1", L"Layer 2", L"Layer 4" }, L"Layer 5", 0 },
                           Case { true, { L"Frame 1", L"Frame 2" }, L"Frame 3", 2 } }) {
        SCOPED_TRACE(c.animation ? "frames" : "layers");
        CSpread& spread = UseLayers(c.before, c.animation);
        // The lowest layer is made current, so the test sees that the new one goes to the end of
        // the order and not next to the current one. It also gives Undo a current layer to
        // restore.
        spread.SetCurrentLayer(0);
        Broadcast(DocHint::LayersChanged);
        Press(LayersPane::IdAdd);
        ASSERT_EQ(spread.GetLayerCount(), static_cast<int>(c.before.size()) + 1);
        EXPECT_EQ(spread.GetCurrentLayer()->GetName(), c.name);
        EXPECT_EQ(List().GetRowName(c.row), c.name);
        // In a drawing the new highest index is row 0; with two frames before it, the new frame is
        // row 2.
        EXPECT_EQ(List().GetFocusRow(), c.row);
        EXPECT_EQ(UndoText(), CString(L"Add Layer"));
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(LayersBottomUp(), c.before);
        EXPECT_EQ(spread.GetCurrentLayerIndex(), 0);
        EXPECT_EQ(List().GetRowCount(), static_cast<int>(c.before.size()));
    }
}

TEST_F(LayersPaneTest, AFlagIconClickIsOneEditLayersStepAndKeepsTheCurrentLayer)
{
    struct Case {
        int x;
        int changed;  // the flag bit that changes, -1 none
    };
    // The x values hit the three icons in turn. At 67 no flag changes, yet the click still counts
    // as one step and still drops the selection.
    for (const Case& c : { Case { 20, CLayer::FlagVisible }, Case { 40, CLayer::FlagPrintable },
                           Case { 55, CLayer::FlagLocked }, Case { 67, -1 } }) {
        SCOPED_TRACE(c.x);
        CSpread& spread = UseLayers({ L"L0", L"L1", L"L2" });
        CBaseDo* pObject = AddRectangle(spread.GetLayer(1));
        // An object on the clicked layer is selected first, because the click is expected to
        // deselect it.
        view->SetSelection(CBaseDoVector { CBaseDoPtr(pObject) }, 0, true);
        PumpMessages(theApp);
        doc->ClearCmdStack();
        const int flags = spread.GetLayer(1)->GetFlags();
        Click(1, 0, c.x);  // L1's row
        // The exclusive or flips one bit whatever its default is. The test for a negative value
        // comes first, since a shift by -1 is undefined.
        const int expected = c.changed < 0 ? flags : flags ^ (1 << c.changed);
        EXPECT_EQ(spread.GetLayer(1)->GetFlags(), expected);
        EXPECT_EQ(spread.GetCurrentLayerIndex(), 2) << "the current layer stays";
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_EQ(UndoText(), CString(L"Edit Layers"));
        EXPECT_EQ(doc->GetSelection().GetCount(), 0) << "the layer's objects are no longer selected";
        // In the first case this bit has flipped; in the others it must still have its old value
        // in the row.
        EXPECT_EQ(List().GetRow(1).visible, (expected >> CLayer::FlagVisible) & 1) << "the row shows the change";
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(spread.GetLayer(1)->GetFlags(), flags);
        EXPECT_EQ(UndoCount(), 0);
    }

    // In frame mode the same click picks the row (the frame shown follows
    // the current frame) and records nothing.
    CSpread& frames = UseLayers({ L"F0", L"F1", L"F2" }, true);
    Click(1, 0, 20);
    EXPECT_EQ(frames.GetCurrentLayerIndex(), 1);
    EXPECT_EQ(List().GetFocusRow(), 1);
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(LayersPaneTest, WhileAnExclusiveLayerIsCurrentOnlyTheLockIconOfAnotherLayerActs)
{
    CSpread& spread = UseLayers({ L"L0", L"L1", L"Over" });
    spread.GetLayer(2)->SetFlag(CLayer::FlagRollover, true);
    spread.SetCurrentLayer(2);
    Broadcast(DocHint::LayersChanged);
    const int flags = spread.GetLayer(0)->GetFlags();
    // Rows count from the top: "Over" is row 0 and L0, at index 0, is row 2.
    Click(2, 0, 20);  // L0's visible icon
    Click(2, 0, 40);  // its printable icon
    EXPECT_EQ(spread.GetLayer(0)->GetFlags(), flags);
    EXPECT_EQ(UndoCount(), 2) << "each click still records its step";
    Click(2, 0, 55);
    EXPECT_TRUE(spread.GetLayer(0)->HasFlag(CLayer::FlagLocked));
    // Three steps are on the stack by now; this takes back only the last, the lock.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(spread.GetLayer(0)->GetFlags(), flags);
}

TEST_F(LayersPaneTest, DroppedRowsLandWhereTheDragShowedThemAndOneUndoPutsThemBack)
{
    struct Case {
        bool animation;
        std::vector<int> rows;  // selected, the first the focus
        int drop;
        Names after;  // rows after the drop
    };
    const Names layers { L"L0", L"L1", L"L2", L"L3", L"L4" };
    const Names frames { L"F0", L"F1", L"F2", L"F3", L"F4" };
    // The dragged rows stay together and their first one lands on the drop row, as far down as the
    // block fits. With five rows and two dragged, the last start is 5 - 2 = 3, so drops on 3 and
    // on 4 give the same order. The rule is the same for layers and frames, although their indices
    // run in opposite directions.
    const std::vector<Case> cases {
        { false, { 0, 1 }, 3, { L"L2", L"L1", L"L0", L"L4", L"L3" } },
        { false, { 3, 4 }, 1, { L"L4", L"L1", L"L0", L"L3", L"L2" } },
        { false, { 0, 1 }, 4, { L"L2", L"L1", L"L0", L"L4", L"L3" } },
        { false, { 0 }, 2, { L"L3", L"L2", L"L4", L"L1", L"L0" } },
        { true, { 0, 1 }, 3, { L"F2", L"F3", L"F4", L"F0", L"F1" } },
        { true, { 3, 4 }, 1, { L"F0", L"F3", L"F4", L"F1", L"F2" } },
        { true, { 0, 1 }, 4, { L"F2", L"F3", L"F4", L"F0", L"F1" } },
        { true, { 0 }, 2, { L"F1", L"F2", L"F0", L"F3", L"F4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.animation ? "frames" : "layers") << " drop on " << c.drop);
        UseLayers(c.animation ? frames : layers, c.animation);
        const Names before = Rows();
        // A plain click picks one row alone and the Ctrl clicks add the others, so the first
        // listed row has to come first.
        Click(c.rows[0]);
        for (size_t i = 1; i < c.rows.size(); ++i)
            Click(c.rows[i], MK_CONTROL);
        ASSERT_EQ(List().GetSelectedCount(), static_cast<int>(c.rows.size()));
        // Choosing the rows is over; from here only the drop may put a step on the stack.
        doc->ClearCmdStack();
        // Pressing on a row that is already selected must not reduce the selection yet, or the
        // drag would carry one row instead of the block.
        Mouse(WM_LBUTTONDOWN, RowPoint(c.rows[0]), MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, RowPoint(c.drop), MK_LBUTTON);
        EXPECT_EQ(List().GetDropRow(), c.drop);
        Mouse(WM_LBUTTONUP, RowPoint(c.drop));
        // -1 means that no drag is showing a target.
        EXPECT_EQ(List().GetDropRow(), -1);
        EXPECT_EQ(Rows(), c.after);
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_EQ(UndoText(), CString(L"Edit Layers"));
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(UndoCount(), 0);
    }
}

TEST_F(LayersPaneTest, AReleaseWithoutADragOnlyPicksTheRow)
{
    CSpread& spread = UseLayers({ L"L0", L"L1", L"L2" });
    Click(0);
    Click(2, MK_CONTROL);
    // Pressed and released on one of two selected rows: that row alone.
    Mouse(WM_LBUTTONDOWN, RowPoint(2), MK_LBUTTON);
    // Only the release reduces the selection to the pressed row, because until then the press
    // could still become a drag.
    Mouse(WM_LBUTTONUP, RowPoint(2));
    EXPECT_EQ(List().GetSelectedCount(), 1);
    // Row 2 is the lowest layer, index 0.
    EXPECT_EQ(spread.GetCurrentLayerIndex(), 0);
    // A drag cancelled leaves the order alone.
    Mouse(WM_LBUTTONDOWN, RowPoint(2), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, RowPoint(0), MK_LBUTTON);
    // This ends the drag as Windows does when it takes the mouse away, so the release that follows
    // has no drag left to finish.
    List().SendMessage(WM_CANCELMODE);
    Mouse(WM_LBUTTONUP, RowPoint(0));
    EXPECT_EQ(LayersBottomUp(), (Names { L"L0", L"L1", L"L2" }));
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(LayersPaneTest, TheButtonsFollowTheRowsAndCtrlClickNeverEmptiesTheSelection)
{
    UseLayers({ L"L0", L"L1", L"L2" });
    auto enabled = [&](UINT id) { return pane->GetButton(id).IsWindowEnabled() != FALSE; };
    Click(0);
    // Row 0 is the top layer and cannot go higher; merging needs a second selected row.
    EXPECT_FALSE(enabled(LayersPane::IdUp));
    EXPECT_TRUE(enabled(LayersPane::IdDown));
    EXPECT_FALSE(enabled(LayersPane::IdMerge));
    Click(0, MK_CONTROL);
    EXPECT_EQ(List().GetSelectedCount(), 1) << "the only selected row stays";
    Click(2, MK_CONTROL);
    EXPECT_TRUE(enabled(LayersPane::IdMerge));
    Click(2);
    EXPECT_TRUE(enabled(LayersPane::IdUp));
    EXPECT_FALSE(enabled(LayersPane::IdDown));

    // Down on the last row is passed on; Down elsewhere picks the next row.
    MSG down {};
    // The message is built by hand and given straight to PreTranslateMessage. Its result tells
    // whether the list used the key; FALSE leaves it to normal dispatch.
    down.hwnd = List().GetSafeHwnd();
    down.message = WM_KEYDOWN;
    down.wParam = VK_DOWN;
    EXPECT_FALSE(List().PreTranslateMessage(&down));
    Click(0);
    EXPECT_TRUE(List().PreTranslateMessage(&down));
    EXPECT_EQ(List().GetFocusRow(), 1);
    EXPECT_EQ(doc->GetSpread(0)->GetCurrentLayer()->GetName(), CString(L"L1"));

    UseLayers({ L"Only" });
    // A spread keeps at least one layer, so with a single row there is nothing to delete.
    EXPECT_FALSE(enabled(LayersPane::IdDelete));
}

TEST_F(LayersPaneTest, UpAndDownMoveTheFocusLayerOneStepEach)
{
    struct Case {
        UINT button;
        int row;
        Names after;  // bottom first
    };
    // Up means a higher index in a drawing: L1 goes from index 1 to 2, which puts L2 below it.
    // Down swaps it with L0 instead.
    for (const Case& c : { Case { LayersPane::IdUp, 1, { L"L0", L"L2", L"L1" } },
                           Case { LayersPane::IdDown, 1, { L"L1", L"L0", L"L2" } } }) {
        CSpread& spread = UseLayers({ L"L0", L"L1", L"L2" });
        Click(c.row);
        // Cleared after the click, so that the newest step can only come from the button.
        doc->ClearCmdStack();
        Press(c.button);
        EXPECT_EQ(LayersBottomUp(), c.after);
        EXPECT_EQ(spread.GetCurrentLayer()->GetName(), CString(L"L1")) << "the moved layer stays current";
        EXPECT_EQ(List().GetRowName(List().GetFocusRow()), CString(L"L1"));
        EXPECT_EQ(UndoText(), CString(L"Edit Layers"));
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(LayersBottomUp(), (Names { L"L0", L"L1", L"L2" }));
    }
}

TEST_F(LayersPaneTest, MergeTakesTheOtherSelectedLayersIntoTheCurrentOne)
{
    CSpread& spread = UseLayers({ L"L0", L"L1", L"L2" });
    // L0 gets an object too but is not selected, and L1 starts empty. The single object expected
    // in L1 afterwards is therefore the one from L2.
    AddRectangle(spread.GetLayer(0));
    AddRectangle(spread.GetLayer(2));
    Click(1);          // L1 current
    Click(0, MK_CONTROL);  // and L2
    doc->ClearCmdStack();
    Press(LayersPane::IdMerge);
    EXPECT_EQ(LayersBottomUp(), (Names { L"L0", L"L1" }));
    EXPECT_EQ(spread.GetLayer(1)->GetCount(), 1);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(List().GetRowCount(), 2);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(LayersBottomUp(), (Names { L"L0", L"L1", L"L2" }));
    // Undo brings back the removed layer together with its object, and empties L1 again.
    EXPECT_EQ(spread.GetLayer(2)->GetCount(), 1);
    EXPECT_EQ(spread.GetLayer(1)->GetCount(), 0);
}

TEST_F(LayersPaneTest, ObjectsAreNotMovedOntoALockedLayer)
{
    CSpread& spread = UseLayers({ L"L0", L"L1" });
    CBaseDo* pObject = AddRectangle(spread.GetLayer(0));
    Click(0, 0, 55);  // locks L1 from its row
    ASSERT_TRUE(spread.GetLayer(1)->HasFlag(CLayer::FlagLocked));
    Click(0);  // L1 current
    view->SetSelection(CBaseDoVector { CBaseDoPtr(pObject) }, 0, true);
    PumpMessages(theApp);
    // Locking the layer recorded a step of its own, so the refusal is checked against this count
    // and not against zero.
    const int steps = UndoCount();
    Command(ID_LAYER_MOVE_TO_ACTIVE);
    EXPECT_EQ(spread.GetLayer(0)->GetCount(), 1) << "refused";
    EXPECT_EQ(spread.GetLayer(1)->GetCount(), 0);
    EXPECT_EQ(UndoCount(), steps);
    // Unlocked, the same command moves it as one step.
    Click(0, 0, 55);
    Click(0);
    view->SetSelection(CBaseDoVector { CBaseDoPtr(pObject) }, 0, true);
    PumpMessages(theApp);
    Command(ID_LAYER_MOVE_TO_ACTIVE);
    EXPECT_EQ(spread.GetLayer(1)->GetCount(), 1);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(spread.GetLayer(0)->GetCount(), 1);
}

TEST_F(LayersPaneTest, TheOnionSkinCountSetsThePreference)
{
    UseLayers({ L"F0", L"F1" }, true);
    CLayerPrefs& prefs = CPreferences::Layers();
    prefs.SetNumSkins(2);
    struct Case {
        const wchar_t* text;
        int skins;
    };
    // An empty box counts as 0. "12" shows that more than one digit is read.
    for (const Case& c : { Case { L"5", 5 }, Case { L"0", 0 }, Case { L"", 0 }, Case { L"12", 12 } }) {
        pane->GetSkinCount().SetWindowText(c.text);
        // The change is reported to the pane explicitly, so its handler runs whatever
        // SetWindowText itself caused.
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(LayersPane::IdSkinCount, EN_CHANGE),
                          reinterpret_cast<LPARAM>(pane->GetSkinCount().GetSafeHwnd()));
        PumpMessages(theApp);
        EXPECT_EQ(prefs.GetNumSkins(), c.skins) << testing::PrintToString(c.text);
    }
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(LayersPaneTest, ADoubleClickOpensTheCurrentLayersPropertiesAndTheMenuFollowsTheMode)
{
    UseLayers({ L"L0", L"L1", L"L2" });
    struct Case {
        int x;
        bool opens;
    };
    // Both sides of the icons open the dialog: 100 is on the name and 5 lies left of them. At 40
    // the pointer is on the printable icon, where a double click is no request for properties.
    for (const Case& c : { Case { 100, true }, Case { 5, true }, Case { 40, false } }) {
        bool asked = false;
        // The answer runs in place of a user once the dialog is up. IDCANCEL closes it without a
        // change, and the flag records that it was opened.
        CAnsweredDialog::SetAnswer(IDD_LAYER_PROPERTIES, [&](CDialog&) {
            asked = true;
            return IDCANCEL;
        });
        Mouse(WM_LBUTTONDBLCLK, RowPoint(1, c.x), MK_LBUTTON);
        // The answer refers to a local of this pass, so it has to go before that local does.
        CAnsweredDialog::SetAnswer(IDD_LAYER_PROPERTIES, {});
        EXPECT_EQ(asked, c.opens) << c.x;
    }

    VnSetTrackPopupMenuHook(&CaptureMenu);
    using Items = std::vector<std::pair<int, CString>>;
    CPoint screen = RowPoint(1);
    // WM_CONTEXTMENU carries screen coordinates, unlike the mouse messages.
    List().ClientToScreen(&screen);
    List().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List().GetSafeHwnd()), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(g_menu, (Items { { ID_LAYER_ADD, L"&Add Layer..." }, { ID_LAYER_DELETE, L"&Delete Layer" },
                               { ID_LAYER_PROPERTIES, L"Layer Properties..." }, { 0, L"" },
                               { ID_LAYER_VISIBLE, L"&Visible" }, { ID_LAYER_PRINTABLE, L"&Printable" },
                               { ID_LAYER_LOCKED, L"Loc&ked" } }));
    SetAnimation(true);
    List().SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List().GetSafeHwnd()), MAKELPARAM(screen.x, screen.y));
    ASSERT_EQ(g_menu.size(), 5u);
    EXPECT_EQ(g_menu.front().second, CString(L"&New Frame"));
    // Taken out before the pane's own menu is asked for, so later tests meet the normal behaviour
    // again.
    VnSetTrackPopupMenuHook(nullptr);
    HMENU hPaneMenu = pane->GetContextMenu();
    ASSERT_NE(hPaneMenu, nullptr);
    EXPECT_EQ(::GetMenuItemID(hPaneMenu, 0), 1192u) << "Onion Skinning";
    ::DestroyMenu(hPaneMenu);
}

TEST_F(LayersPaneTest, PictureOfTheListWithFlagsAndADragUnderWay)
{
    CSpread& spread = UseLayers({ L"Background", L"Drawing", L"Notes", L"Guides" });
    // Each of these rows has another flag off its default, so one picture shows the icons in both
    // states. The rows run Guides, Notes, Drawing, Background.
    spread.GetLayer(0)->SetFlag(CLayer::FlagLocked, true);
    spread.GetLayer(2)->SetFlag(CLayer::FlagPrintable, false);
    spread.GetLayer(3)->SetFlag(CLayer::FlagVisible, false);
    Broadcast(DocHint::LayersChanged);
    Click(1);
    Click(2, MK_CONTROL);
    // Paints what is still pending now; otherwise the picture could show the state before the
    // clicks.
    pane->UpdateWindow();
    EXPECT_TRUE(VnSaveWindowImage(pane->GetSafeHwnd(), L"" VN_TEST_OUTPUT "/layers-pane.png"));
    Mouse(WM_LBUTTONDOWN, RowPoint(1), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, RowPoint(3), MK_LBUTTON);
    List().UpdateWindow();
    EXPECT_TRUE(VnSaveWindowImage(pane->GetSafeHwnd(), L"" VN_TEST_OUTPUT "/layers-pane-dragging.png"));
    // The drag is cancelled and not dropped, so the order stays and the next test does not start
    // in the middle of a drag.
    List().SendMessage(WM_CANCELMODE);
    EXPECT_EQ(UndoCount(), 0);
}
