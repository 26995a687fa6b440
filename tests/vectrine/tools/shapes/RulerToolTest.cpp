// The ruler tool's gestures: a guide made from a ruler goes to the page it
// is dropped in, or to the spread outside the pages; dragged off the view
// it is deleted; hidden guides refuse with a tip; Restore Origin toggles
// between the selection's corner and zero; a cancelled page-hint move puts
// the hint back at its index. Each gesture returns to the tool before.
#include "ShapeToolsFixture.h"

#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/document/DrawingScale.h"
#include "model/document/Guides.h"
#include "model/units/UnitIndex.h"
#include "model/document/Page.h"
#include "model/document/PageHint.h"
#include "dialogs/AnsweredDialog.h"
#include "view/RulerMan.h"
#include "tools/SelectMt.h"
#include "tools/ruler/RulerMt.h"

#include <Common/Unit.h>
#include "view/snap/SnapGrid.h"

using namespace ShapeToolsTest;

namespace {

class RulerToolTest : public ShapeToolsFixture
{
protected:
    void SetUp() override
    {
        ShapeToolsFixture::SetUp();
        CPreferences::Instance()->SetShowGuides(TRUE);
        CRulerMt::TakeLastTip();
    }

    CSpread& Spread0() const { return *doc->GetSpread(0); }
    CPage& Page0() const { return *Spread0().GetPage(0); }

    // A guide dragged from the top ruler (as its press sends the command)
    // to a window point, released there.
    void GuideFromRuler(UINT command, const CPoint& start, const CPoint& to, bool escape = false)
    {
        CPoint screen = start;
        view->ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        Command(command);
        for (int i = 1; i <= 4; ++i)
            Post(WM_MOUSEMOVE, MK_LBUTTON, start + CSize((to.x - start.x) * i / 4, (to.y - start.y) * i / 4));
        Pump();
        if (escape)
            view->SendMessage(WM_COMMAND, ID_VIEW_ESCAPE);
        Post(WM_LBUTTONUP, 0, to);
        Pump();
    }
};

} // namespace

TEST_F(RulerToolTest, AGuideGoesIntoThePageOrOntoTheSpreadAndBackToThePointer)
{
    // Zoomed out, the spread shows around the page.
    Command(ID_VIEW_ZOOM_OUT);
    const CRect page = Page0().GetRect();
    struct Case {
        const char* what;
        CPoint spreadPoint;  // where it is dropped
        bool inPage;
    };
    const Case cases[] = {
        { "inside the page", CPoint(page.left + 100000, page.top + 150000), true },
        { "above the page, on the spread", CPoint(page.left + 100000, page.top - 30000), false },
    };
    for (const Case& c : cases) {
        const INT_PTR pageBefore = Page0().GetHorizontalGuides().GetSize();
        const INT_PTR spreadBefore = Spread0().GetHorizontalGuides().GetSize();
        const CPoint to = Window(c.spreadPoint);
        GuideFromRuler(ID_RULER_NEW_HORIZONTAL_GUIDE, CPoint(to.x, 2), to);
        CGuides& guides = c.inPage ? Page0().GetHorizontalGuides() : Spread0().GetHorizontalGuides();
        ASSERT_EQ(Page0().GetHorizontalGuides().GetSize(), pageBefore + (c.inPage ? 1 : 0)) << c.what;
        ASSERT_EQ(Spread0().GetHorizontalGuides().GetSize(), spreadBefore + (c.inPage ? 0 : 1)) << c.what;
        EXPECT_NEAR(guides.GetAt(guides.GetSize() - 1), c.spreadPoint.y, 1500) << c.what;
        EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt))) << c.what;
    }
    EXPECT_TRUE(doc->IsModified());

    // A vertical one keeps an x.
    const CPoint to = Window(CPoint(page.left + 200000, page.top + 100000));
    GuideFromRuler(ID_RULER_NEW_VERTICAL_GUIDE, CPoint(2, to.y), to);
    ASSERT_EQ(Page0().GetVerticalGuides().GetSize(), 1);
    EXPECT_NEAR(Page0().GetVerticalGuides().GetAt(0), page.left + 200000, 1500);
}

TEST_F(RulerToolTest, AGuideDraggedOffTheViewIsDeleted)
{
    const CRect page = Page0().GetRect();
    Page0().GetHorizontalGuides().Add(page.top + 100000);
    view->InvalidateClient();
    Pump();
    // The pointer tool's press on the guide hands it to the ruler tool.
    const CPoint on = Window(CPoint(page.left + 300000, page.top + 100000));
    DragWindow(on, CPoint(on.x, kHeight + 40));
    EXPECT_EQ(Page0().GetHorizontalGuides().GetSize(), 0);
    EXPECT_EQ(Spread0().GetHorizontalGuides().GetSize(), 0);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt)));
}

TEST_F(RulerToolTest, HiddenGuidesRefuseWithATip)
{
    CPreferences::Instance()->SetShowGuides(FALSE);
    const CPoint to = Window(CPoint(100000, 100000));
    GuideFromRuler(ID_RULER_NEW_HORIZONTAL_GUIDE, CPoint(to.x, 2), to);
    EXPECT_EQ(CRulerMt::TakeLastTip(), CRulerMt::TipGuidesHidden);
    EXPECT_EQ(Page0().GetHorizontalGuides().GetSize(), 0);
    EXPECT_EQ(Spread0().GetHorizontalGuides().GetSize(), 0);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt)));
}

TEST_F(RulerToolTest, RestoreOriginTogglesBetweenTheSelectionsCornerAndZero)
{
    RulerMan* pRulers = view->GetRulers();
    ASSERT_NE(pRulers, nullptr);
    auto object = ViewTest::Place(*doc, 0, CRect(144000, 72000, 216000, 144000));
    view->SelectObject(object.Get(), 0, true);
    Pump();
    const CPoint corner = object->GetBoundsRect(0).TopLeft();
    const CPoint expected[] = { corner, CPoint(0, 0), corner };
    for (const CPoint& origin : expected) {
        Command(ID_RULER_RESTORE_ORIGIN);
        EXPECT_EQ(pRulers->GetOrigin(), origin);
        EXPECT_EQ(view->GetSnapGrid().GetOrigin(), origin);
    }
    // With nothing selected it goes back to zero.
    view->ClearSelection();
    Command(ID_RULER_RESTORE_ORIGIN);
    EXPECT_EQ(pRulers->GetOrigin(), CPoint(0, 0));
}

TEST_F(RulerToolTest, ACancelledPageHintMovePutsItBackAtItsIndex)
{
    CPageHints& hints = Spread0().GetPageHints();
    for (int i = 0; i < 3; ++i) {
        Kernel::CPtr<CPageHint> hint = new CPageHint;
        hint->SetPoint(100000 + i * 150000, 200000);
        hints.Add(hint);
    }
    CPageHint* pMiddle = hints.GetAt(1);
    auto* pRuler = dynamic_cast<CRulerMt*>(Find(RUNTIME_CLASS(CRulerMt)));
    ASSERT_NE(pRuler, nullptr);
    // A press just inside the middle hint's marker starts its move.
    CPoint at = pMiddle->GetPoint() + CSize(2000, 2000);
    view->GetSpreadToLayoutTransform(0).ApplyTo(at);
    pRuler->BeginPageHintMove(MK_LBUTTON, at);
    Pump();
    ASSERT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CRulerMt)));
    EXPECT_EQ(hints.GetCount(), 2);
    Post(WM_MOUSEMOVE, MK_LBUTTON, view->LayoutToWindow(at) + CSize(60, 40));
    Pump();
    view->SendMessage(WM_COMMAND, ID_VIEW_ESCAPE);
    Pump();
    ASSERT_EQ(hints.GetCount(), 3);
    EXPECT_EQ(hints.GetAt(1), pMiddle);
    EXPECT_EQ(pMiddle->GetPoint(), CPoint(250000, 200000));
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt)));

    // Released elsewhere it stays at its index in its spread, moved.
    pRuler->BeginPageHintMove(MK_LBUTTON, at);
    Pump();
    Post(WM_MOUSEMOVE, MK_LBUTTON, view->LayoutToWindow(at) + CSize(60, 40));
    Post(WM_LBUTTONUP, 0, view->LayoutToWindow(at) + CSize(60, 40));
    Pump();
    ASSERT_EQ(hints.GetCount(), 3);
    EXPECT_EQ(hints.GetAt(1), pMiddle);
    EXPECT_GT(pMiddle->GetPoint().x, 250000 + 50000);
}

TEST_F(RulerToolTest, ANewPageHintIsPlacedWhereThePointerTakesItAndEditedInItsDialog)
{
    CPageHints& hints = Spread0().GetPageHints();
    const auto answer = [](const wchar_t* note, int kind, int button) {
        CAnsweredDialog::SetAnswer(IDD_PAGE_HINTS, [note, kind, button](CDialog& dialog) {
            dialog.SetDlgItemText(IDC_PAGE_HINT_NOTE, note);
            dialog.SendDlgItemMessage(IDC_PAGE_HINT_KIND, CB_SETCURSEL, static_cast<WPARAM>(kind));
            return button;
        });
    };
    const CPoint start = Window(CPoint(200000, 200000)), to = Window(CPoint(300000, 250000));
    CPoint screen = start;
    view->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);

    // Cancelled in the dialog: nothing to place, and the pointer is back.
    answer(L"never", 0, IDCANCEL);
    Command(ID_CREATE_PAGE_HINT);
    EXPECT_EQ(hints.GetCount(), 0);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt)));

    // OK: the new hint follows the pointer and lands where it is let go.
    answer(L"Check the title", 2, IDOK);
    Command(ID_CREATE_PAGE_HINT);
    ASSERT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CRulerMt)));
    for (int i = 1; i <= 4; ++i)
        Post(WM_MOUSEMOVE, MK_LBUTTON, start + CSize((to.x - start.x) * i / 4, (to.y - start.y) * i / 4));
    Post(WM_LBUTTONUP, 0, to);
    Pump();
    ASSERT_EQ(hints.GetCount(), 1);
    EXPECT_EQ(hints.GetAt(0)->GetText(), CString(L"Check the title"));
    EXPECT_EQ(hints.GetAt(0)->GetKind(), 2);
    // The marker's middle is under the pointer.
    const CPoint placed = view->LayoutToWindow([&] {
        CPoint p = hints.GetAt(0)->GetPoint();
        view->GetSpreadToLayoutTransform(0).ApplyTo(p);
        return p;
    }());
    EXPECT_LE(std::abs(placed.x + 16 - to.x), 2);
    EXPECT_LE(std::abs(placed.y + 16 - to.y), 2);
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CSelectMt)));
    EXPECT_TRUE(doc->IsModified());

    // Edit Page Hint on the hint under the pointer changes its note and kind.
    doc->SetModifiedFlag(FALSE);
    CPoint over = to;
    view->ClientToScreen(&over);
    ::SetCursorPos(over.x, over.y);
    answer(L"Done", 3, IDOK);
    Command(ID_EDIT_PAGE_HINT);
    EXPECT_EQ(hints.GetAt(0)->GetText(), CString(L"Done"));
    EXPECT_EQ(hints.GetAt(0)->GetKind(), 3);
    EXPECT_TRUE(doc->IsModified());
    CAnsweredDialog::SetAnswer(IDD_PAGE_HINTS, nullptr);
}

namespace {

// What the units menu offered, and the item the user picks.
struct UnitsMenuRecord {
    static inline std::vector<CString> names;
    static inline UINT checked = 0;
    static inline UINT answer = 0;
    static UINT Track(HMENU hMenu, UINT, int, int, HWND)
    {
        names.clear();
        checked = 0;
        for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
            wchar_t text[64] = {};
            ::GetMenuStringW(hMenu, i, text, 64, MF_BYPOSITION);
            names.emplace_back(text);
            if (::GetMenuState(hMenu, i, MF_BYPOSITION) & MF_CHECKED)
                checked = ::GetMenuItemID(hMenu, i);
        }
        EXPECT_TRUE(CRulerMt::IsUnitsMenuOpen());
        return answer;
    }
};

} // namespace

// The rulers' units menu lists the units in its order, ticks the shown unit
// and makes the one chosen the drawing's unit; a scaled drawing keeps its
// scale and changes only the unit it is shown in; no choice changes nothing.
TEST_F(RulerToolTest, TheUnitsMenuChangesTheDrawingsUnit)
{
    const VN_TRACKPOPUPMENU_HOOK previous = VnSetTrackPopupMenuHook(&UnitsMenuRecord::Track);
    CDrawingScale& scale = doc->GetDrawingScale();
    const int cm = UnitIndexToUnitCode(1), mm = UnitIndexToUnitCode(10), inch = UnitIndexToUnitCode(3);
    struct Case {
        const char* what;
        bool scaled;
        UINT answer;
        int page, world;
    };
    for (const Case& c : { Case { "plain, centimetres", false, 2, cm, cm }, Case { "plain, none chosen", false, 0, inch, inch },
                           Case { "scaled, millimetres", true, 11, inch, mm } }) {
        SCOPED_TRACE(c.what);
        scale.SetUnit(inch);
        if (c.scaled)
            scale.Set(inch, 1.0, inch, 72000.0 * 100);
        const double before = scale.GetScale();
        UnitsMenuRecord::answer = c.answer;
        Command(ID_RULER_UNITS_MENU);
        ASSERT_EQ(UnitsMenuRecord::names.size(), CRulerMt::UnitsMenuOrder().size());
        EXPECT_EQ(UnitsMenuRecord::names[0], QCUnit::GetLongName(cm));
        EXPECT_EQ(UnitsMenuRecord::checked, UINT(UnitCodeToUnitIndex(inch) + 1)) << "the shown unit is ticked";
        EXPECT_FALSE(CRulerMt::IsUnitsMenuOpen());
        EXPECT_EQ(scale.GetPageUnit(), c.page);
        EXPECT_EQ(scale.GetWorldUnit(), c.world);
        if (c.scaled)
            EXPECT_DOUBLE_EQ(scale.GetWorldValue(), 72000.0 * 100);
        else
            EXPECT_NEAR(scale.GetScale(), before, 1e-9);
    }
    VnSetTrackPopupMenuHook(previous);
}
