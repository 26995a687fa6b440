// A drawing view in a frame, driven by the messages a user's mouse and keys
// give, for the line-drawing tools.
#pragma once

#include "../../view/ViewTestSupport.h"

#include "Vectrine/LineToolsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "tools/ToolCt.h"
#include "view/VectrineView.h"

#include <Common/CmdStack.h>
#include <afxpriv.h>

#include <gtest/gtest.h>

namespace LineToolTest {

// The public default constructor lets the fixture create the view with new, without a document
// template.
class CTestView : public CVectrineView
{
public:
    CTestView() = default;
};

// Input is posted to the view's message queue and then pumped, so when a helper returns the tools
// have handled it. Post alone leaves its message waiting.
class LineToolFixture : public CoreTest
{
public:
    static constexpr int kWidth = 800, kHeight = 600;
    // A tenth of an inch: about 7 pixels at the fitted zoom.
    static constexpr int kTenth = 7200;

    void SetUp() override
    {
        CoreTest::SetUp();
        MakeView();
    }

    // A new drawing (of so many spreads) in a new view; the old ones go.
    void MakeView(int spreads = 1)
    {
        // Tests call MakeView again for each case of a table, so whatever the last case left has
        // to go first.
        CloseView();
        doc = ViewTest::MakeDoc(spreads, CSize(720000, 540000));
        // An MFC document deletes itself when its last view goes; here the unique_ptr owns it, and
        // both together would delete it twice.
        doc->m_bAutoDelete = FALSE;
        doc->GetCmdStack().SetStackSize(50);
        frame = new CFrameWnd;
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(frame->Create(nullptr, L"Lines", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 40, kHeight + 80)));
        view = new CTestView;
        CCreateContext context;
        // The view attaches itself to the document named here while it is being created.
        context.m_pCurrentDoc = doc.get();
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), frame,
                                 AFX_IDW_PANE_FIRST, &context));
        // Sent by hand because no document template runs the usual first update; the zoom comes
        // after it.
        view->SendMessage(WM_INITIALUPDATE);
        view->ZoomToSpread(0);
        Pump();
        ASSERT_NE(view->GetToolCt(), nullptr);
    }

    void TearDown() override
    {
        CloseView();
        CoreTest::TearDown();
    }

    // Keys go up while there is still a view to tell. Destroying the frame destroys its child view
    // too, and the document goes last because the view refers to it. With nothing open this does
    // nothing, as on the first call from SetUp.
    void CloseView()
    {
        SetKey(VK_SHIFT, false);
        SetKey(VK_CONTROL, false);
        if (frame != nullptr)
            frame->DestroyWindow();
        frame = nullptr;
        view = nullptr;
        doc.reset();
    }

    // Returns once the queue is empty, which includes pending paints; it does not wait for later
    // timers.
    static void Pump()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }

    void SetKey(int vk, bool down)
    {
        if (view == nullptr)
            return;
        // The key-up value sets bits 30 and 31, as Windows does for a key that was down. Posted
        // keys don't alter GetKeyState, so mouse helpers need MK_SHIFT or MK_CONTROL in their own
        // flags.
        view->PostMessage(down ? WM_KEYDOWN : WM_KEYUP, vk, down ? 0x00000001 : 0xC0000001);
        Pump();
    }

    void Key(int vk)
    {
        SetKey(vk, true);
        SetKey(vk, false);
    }

    void Command(UINT id)
    {
        // Calls the handler directly, without the enabled check a menu command gets in
        // CWnd::OnCommand.
        view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        Pump();
    }

    // A spread point in window pixels, and back.
    CPoint Window(const CPoint& spread) const
    {
        // The transform works in place, hence the copy. It is the first spread's, whatever the
        // number of spreads.
        CPoint point = spread;
        view->GetSpreadToLayoutTransform(0).ApplyTo(point);
        return view->LayoutToWindow(point);
    }

    void Post(UINT message, UINT flags, const CPoint& window)
    {
        view->PostMessage(message, flags, MAKELPARAM(window.x, window.y));
    }

    void Click(const CPoint& spread, UINT flags = 0)
    {
        // One pixel serves all three messages, so the click has no movement in it. The move comes
        // first to let the tool see the pointer before the press.
        const CPoint at = Window(spread);
        Post(WM_MOUSEMOVE, flags, at);
        Post(WM_LBUTTONDOWN, flags | MK_LBUTTON, at);
        Post(WM_LBUTTONUP, flags, at);
        Pump();
    }

    // Leaves the button down; a Release has to follow.
    void Press(const CPoint& spread, UINT flags = 0)
    {
        const CPoint at = Window(spread);
        Post(WM_MOUSEMOVE, flags, at);
        Post(WM_LBUTTONDOWN, flags | MK_LBUTTON, at);
        Pump();
    }

    // The default flags mean a drag; pass 0 to hover.
    void MoveTo(const CPoint& spread, UINT flags = MK_LBUTTON)
    {
        Post(WM_MOUSEMOVE, flags, Window(spread));
        Pump();
    }

    void Release(const CPoint& spread, UINT flags = 0)
    {
        Post(WM_LBUTTONUP, flags, Window(spread));
        Pump();
    }

    // Through the given spread points, pressed at the first, released at the last.
    void DragThrough(const std::vector<CPoint>& points, UINT flags = 0)
    {
        // Needs at least one point. The last one gets a move as well as the release.
        Press(points.front(), flags);
        for (size_t i = 1; i < points.size(); ++i)
            MoveTo(points[i], flags | MK_LBUTTON);
        Release(points.back(), flags);
    }

    void Drag(const CPoint& from, const CPoint& to, UINT flags = 0)
    {
        std::vector<CPoint> points;
        // Five points at quarter steps: from x 360000 to 144000 they are 360000, 306000, 252000,
        // 198000 and 144000. The final step is exact because it multiplies and divides by 4.
        for (int i = 0; i <= 4; ++i)
            points.push_back(from + CSize((to.x - from.x) * i / 4, (to.y - from.y) * i / 4));
        DragThrough(points, flags);
    }

    CBaseMt* Tool() const { return view->GetTool(); }
    CSelection& Selection() const { return doc->GetSelection(); }

    CString UndoText() const
    {
        QCCmdStack& stack = doc->GetCmdStack();
        return stack.CanUndo(0) ? stack.GetUndo(0)->GetDescription(25) : CString();
    }

    // Index 0 is the newest step; counting stops at the first index that can't be undone.
    int UndoCount() const
    {
        QCCmdStack& stack = doc->GetCmdStack();
        int count = 0;
        while (stack.CanUndo(count))
            ++count;
        return count;
    }

    // The single selected line, else (the tools leave new lines unselected
    // where the program has no preferences) the topmost object of the layer;
    // and its first sub-curve.
    CPolyCurveDo* Line() const
    {
        if (Selection().GetCount() == 1)
            return dynamic_cast<CPolyCurveDo*>(Selection().GetItem(0));
        const CLayer* pLayer = doc->GetSpread(0)->GetCurrentLayer();
        return pLayer != nullptr && pLayer->GetCount() > 0
                   ? dynamic_cast<CPolyCurveDo*>(pLayer->GetItem(pLayer->GetCount() - 1))
                   : nullptr;
    }
    // Borrowed from the line, so fetch it again after an edit. Null without a line or without
    // sub-curves.
    const Q2DCurve* Curve() const
    {
        CPolyCurveDo* pLine = Line();
        return pLine != nullptr && pLine->GetEditCurves()->GetSize() > 0 ? pLine->GetEditCurves()->GetAt(0) : nullptr;
    }
    int ObjectCount() const { return doc->GetSpread(0)->GetObjectCount(); }

    std::unique_ptr<CVectrineDoc> doc;
    // Plain pointers, because MFC frames and views delete themselves when their windows are
    // destroyed.
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };
};

} // namespace LineToolTest
