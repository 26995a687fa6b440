// A drawing view in a frame of its own over a one-spread drawing, driven by
// the mouse and key messages a user's hand gives, for the shape tools'
// tests.
#pragma once

#include "../../view/ViewTestSupport.h"

#include "Vectrine/ToolsRes.h"
#include "dialogs/controls/HintPane.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "tools/BaseMt.h"
#include "tools/ToolCt.h"
#include "view/VectrineView.h"

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <afxpriv.h>

#include <gtest/gtest.h>

namespace ShapeToolsTest {

// The view's constructor is for its template; a test makes its own.
class CShapesView : public CVectrineView
{
public:
    CShapesView() = default;
};

class ShapeToolsFixture : public CoreTest
{
protected:
    static constexpr int kWidth = 800, kHeight = 600;
    static constexpr int kInch = 72000;

    void SetUp() override
    {
        CoreTest::SetUp();
        // Dialogs the tools open show hints, as the program registers them.
        RegisterHintPaneClass();
        // Ten by seven and a half inches: an inch is about 50 pixels wide.
        doc = ViewTest::MakeDoc(1, CSize(720000, 540000));
        doc->m_bAutoDelete = FALSE;
        doc->GetCmdStack().SetStackSize(50);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"Shapes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 40, kHeight + 80)));
        view = new CShapesView;
        CCreateContext context;
        context.m_pCurrentDoc = doc.get();
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), frame,
                                 AFX_IDW_PANE_FIRST, &context));
        view->SendMessage(WM_INITIALUPDATE);
        view->ZoomToSpread(0);
        Pump();
        ASSERT_NE(view->GetToolCt(), nullptr);
    }

    void TearDown() override
    {
        SetKey(VK_SHIFT, false);
        SetKey(VK_CONTROL, false);
        if (frame != nullptr)
            frame->DestroyWindow();
        frame = nullptr;
        view = nullptr;
        doc.reset();
        CoreTest::TearDown();
    }

    static void Pump()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }

    // A modifier key as the next message taken from the queue reports it.
    void SetKey(int vk, bool down)
    {
        if (view == nullptr)
            return;
        view->PostMessage(down ? WM_KEYDOWN : WM_KEYUP, vk, down ? 0x00000001 : 0xC0000001);
        Pump();
    }

    void Command(UINT id)
    {
        view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        Pump();
    }

    // A spread point in window pixels, and a layout point in them.
    CPoint Window(const CPoint& spread) const
    {
        CPoint point = spread;
        view->GetSpreadToLayoutTransform(0).ApplyTo(point);
        return view->LayoutToWindow(point);
    }
    CPoint LayoutWindow(const CPoint& layout) const { return view->LayoutToWindow(layout); }
    CPoint Spread(const CPoint& window) const
    {
        CPoint point = view->WindowToLayout(window);
        view->GetLayoutToSpreadTransform(0).ApplyTo(point);
        return point;
    }

    void Post(UINT message, UINT flags, const CPoint& window)
    {
        view->PostMessage(message, flags, MAKELPARAM(window.x, window.y));
    }

    void ClickWindow(const CPoint& at, UINT flags = 0)
    {
        Post(WM_MOUSEMOVE, flags, at);
        Post(WM_LBUTTONDOWN, flags | MK_LBUTTON, at);
        Post(WM_LBUTTONUP, flags, at);
        Pump();
    }
    void Click(const CPoint& spread, UINT flags = 0) { ClickWindow(Window(spread), flags); }

    // The first click is seen before the second arrives, as a hand's is (a
    // press on the selection waits to see whether a drag follows).
    void DoubleClickWindow(const CPoint& at)
    {
        ClickWindow(at);
        Post(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        Post(WM_LBUTTONUP, 0, at);
        Pump();
    }

    // A drag between window points in a few steps; releaseFlags are the
    // keys held when the button comes up.
    void DragWindow(const CPoint& from, const CPoint& to, UINT flags = 0, UINT releaseFlags = ~0u)
    {
        if (releaseFlags == ~0u)
            releaseFlags = flags;
        Post(WM_MOUSEMOVE, flags, from);
        Post(WM_LBUTTONDOWN, flags | MK_LBUTTON, from);
        for (int i = 1; i <= 4; ++i)
            Post(WM_MOUSEMOVE, flags | MK_LBUTTON, from + CSize((to.x - from.x) * i / 4, (to.y - from.y) * i / 4));
        Pump();
        Post(WM_MOUSEMOVE, releaseFlags | MK_LBUTTON, to);
        Post(WM_LBUTTONUP, releaseFlags, to);
        Pump();
    }
    void Drag(const CPoint& from, const CPoint& to, UINT flags = 0) { DragWindow(Window(from), Window(to), flags); }

    CBaseMt* Tool() const { return view->GetTool(); }
    CSelection& Selection() const { return doc->GetSelection(); }
    CBaseMt* Find(CRuntimeClass* pClass) const { return view->GetToolCt()->FindTool(pClass); }
    int ObjectCount() const { return doc->GetSpread(0)->GetCurrentLayer()->GetCount(); }

    CString UndoText() const
    {
        QCCmdStack& stack = doc->GetCmdStack();
        return stack.CanUndo(0) ? stack.GetUndo(0)->GetDescription(25) : CString();
    }
    int UndoCount() const
    {
        int count = 0;
        while (doc->GetCmdStack().CanUndo(count))
            ++count;
        return count;
    }

    Kernel::CPtr<CQShapeDo> PlaceShape(int kind, const CRect& rect)
    {
        Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
        shape->SetKind(kind);
        shape->SetBounds(rect);
        doc->GetSpread(0)->AddObject(shape.Get());
        return shape;
    }

    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };
};

} // namespace ShapeToolsTest
