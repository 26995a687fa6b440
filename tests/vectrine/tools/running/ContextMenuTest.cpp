// The right mouse button in the drawing view of the running program: the
// press selects what is under the pointer, the release shows the menu its
// kind has among the objects' context menus (the paper's menu where nothing
// is), at the pointer, and the item chosen reaches the program as the menu
// bar's commands do. The menu is answered by the test.
#include "../../commands/RunningProgram.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/objects/GroupDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/stdobj/ContextIds.h"
#include "model/stdobj/PopupMenuDef.h"

#include <Story/Story.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

CVectrineApp theApp;

namespace {

// A menu as it was shown: its items (a submenu as -1) with their texts,
// where and for which window.
struct ShownMenu {
    int count { 0 };
    std::vector<UINT> ids;
    std::vector<CString> texts;
    CPoint at;
    HWND owner { nullptr };
};

ShownMenu g_shown;
UINT g_choice = 0;

UINT ShowMenu(HMENU hMenu, UINT, int x, int y, HWND hWnd)
{
    ++g_shown.count;
    g_shown.ids.clear();
    g_shown.texts.clear();
    for (int i = 0; i < ::GetMenuItemCount(hMenu); ++i) {
        wchar_t text[128] = {};
        ::GetMenuStringW(hMenu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        g_shown.ids.push_back(::GetSubMenu(hMenu, i) != nullptr ? static_cast<UINT>(-1) : ::GetMenuItemID(hMenu, i));
        g_shown.texts.emplace_back(text);
    }
    g_shown.at = CPoint(x, y);
    g_shown.owner = hWnd;
    return g_choice;
}

// The items of a submenu of the objects' context menus, as the resource has them.
std::vector<CString> ResourceItems(int position)
{
    std::vector<CString> texts;
    CMenu menu;
    if (!menu.LoadMenu(kObjectContextMenu))
        return texts;
    if (CMenu* pSub = menu.GetSubMenu(position))
        for (int i = 0; i < static_cast<int>(pSub->GetMenuItemCount()); ++i) {
            CString text;
            pSub->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            texts.push_back(text);
        }
    return texts;
}

} // namespace

class ContextMenus : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_STORY_EDITOR }; }

    void SetUp() override
    {
        RunningProgram::SetUp();
        Command(ID_TOOL_POINTER);
        m_previous = ::VnSetTrackPopupMenuHook(&ShowMenu);
        g_shown = ShownMenu();
        g_choice = 0;
    }

    void TearDown() override
    {
        ::VnSetTrackPopupMenuHook(m_previous);
        RunningProgram::TearDown();
    }

    // The window point of a point of the first spread.
    CPoint Window(const CPoint& spread) const
    {
        CPoint point = spread;
        view->GetSpreadToLayoutTransform(0).ApplyTo(point);
        return view->LayoutToWindow(point);
    }

    // A right click as a hand gives it, at a point of the first spread;
    // answers the screen point it happened at.
    CPoint RightClick(const CPoint& spread) const
    {
        const CPoint at = Window(spread);
        const LPARAM where = MAKELPARAM(at.x, at.y);
        for (const auto& [message, flags] : { std::pair<UINT, UINT> { WM_MOUSEMOVE, 0 }, { WM_RBUTTONDOWN, MK_RBUTTON },
                                              { WM_RBUTTONUP, 0 } }) {
            view->PostMessage(message, flags, where);
            PumpMessages(theApp);
        }
        CPoint screen = at;
        view->ClientToScreen(&screen);
        return screen;
    }

    std::vector<CBaseDo*> Selected() const
    {
        std::vector<CBaseDo*> objects;
        for (int i = 0; i < view->GetSelection()->GetCount(); ++i)
            objects.push_back(view->GetSelection()->GetItem(i));
        return objects;
    }

    static bool Has(UINT id) { return std::find(g_shown.ids.begin(), g_shown.ids.end(), id) != g_shown.ids.end(); }

    VN_TRACKPOPUPMENU_HOOK m_previous { nullptr };
};

// What is under the pointer names the menu; the item chosen runs on it.
TEST_F(ContextMenus, TheObjectUnderThePointerIsSelectedAndItsMenuActsOnIt)
{
    const CRect left(20000, 20000, 70000, 60000), right(100000, 20000, 150000, 60000);
    const CPoint leftMiddle = left.CenterPoint(), rightMiddle = right.CenterPoint();
    struct Case {
        const char* name;
        // Makes the drawing and the selection; answers where to click.
        std::function<CPoint()> prepare;
        UINT choice;
        bool paper;
        // The menu shown and what the choice did.
        std::function<void()> check;
    };
    const Case cases[] = {
        { "an unselected shape: the objects' menu, and Cut takes the shape",
          [&]() {
              Place(left);
              Select({ Place(right) });
              return leftMiddle;
          },
          ID_EDIT_CUT, false,
          [&]() {
              EXPECT_TRUE(Has(ID_EDIT_CUT));
              EXPECT_TRUE(Has(static_cast<UINT>(-1))) << "the connectors' submenu";
              EXPECT_FALSE(Has(ID_TEXT_STORY_EDITOR));
              ASSERT_EQ(Layer()->GetCount(), 1);
              EXPECT_EQ(At(0)->GetBoundsRect(0).CenterPoint(), rightMiddle) << "the shape clicked went";
          } },
        { "two selected shapes: both stay selected for the menu of several",
          [&]() {
              Select({ Place(left), Place(right) });
              return leftMiddle;
          },
          0, false,
          [&]() {
              EXPECT_EQ(Selected().size(), 2u);
              EXPECT_TRUE(Has(static_cast<UINT>(-1)));
              EXPECT_EQ(Layer()->GetCount(), 2);
          } },
        { "a group: the group's own menu",
          [&]() {
              Select({ Place(left), Place(right) });
              Command(ID_ARRANGE_GROUP);
              view->ClearSelection();
              return rightMiddle;
          },
          ID_EDIT_CUT, false,
          [&]() {
              EXPECT_EQ(CPopupMenuDef::GetCommandGroupTable().GetItem(CGroupDo::ContextId), 5u);
              EXPECT_EQ(g_shown.texts, ResourceItems(5));
              EXPECT_EQ(Layer()->GetCount(), 0) << "the whole group was cut";
          } },
        { "a text: its menu opens the story editor on it",
          [&]() {
              PlaceText(L"Hello", leftMiddle);
              CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [](CDialog& dialog) {
                  dialog.SetDlgItemText(IDC_STORY_EDITOR_TEXT, L"Hello there");
                  return IDOK;
              });
              return At(0)->GetBoundsRect(0).CenterPoint();
          },
          ID_TEXT_STORY_EDITOR, false,
          [&]() {
              EXPECT_TRUE(Has(ID_TEXT_STORY_EDITOR));
              ASSERT_EQ(Layer()->GetCount(), 1);
              EXPECT_EQ(At(0)->GetTextAtt()->GetStory()->GetText(), CString(L"Hello there"));
              EXPECT_EQ(UndoText(), CString(L"Edit Text"));
          } },
        { "the paper with nothing selected: the page's menu pastes there",
          [&]() {
              Select({ Place(left) });
              Command(ID_EDIT_COPY);
              view->ClearSelection();
              return CPoint(200000, 200000);
          },
          ID_EDIT_PASTE, true,
          [&]() {
              EXPECT_EQ(g_shown.texts, ResourceItems(1));
              EXPECT_EQ(Layer()->GetCount(), 2);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const CPoint spread = c.prepare();
        const int before = g_shown.count;
        g_choice = c.choice;
        const CPoint screen = RightClick(spread);
        ASSERT_EQ(g_shown.count, before + 1) << "one menu shown";
        EXPECT_EQ(g_shown.owner, Frame()->GetSafeHwnd()) << "the main window routes the command";
        // The objects' menus open just off the pointer, the paper's at it.
        const int off = c.paper ? 0 : 2;
        EXPECT_EQ(g_shown.at, screen + CSize(off, off));
        c.check();
        ClearAnswers();
    }
}

// A menu left without a choice changes nothing, and the selection the
// press made stays.
TEST_F(ContextMenus, AMenuLeftWithoutAChoiceChangesNothing)
{
    Place(CRect(20000, 20000, 70000, 60000));
    CPolyCurveDo* clicked = Place(CRect(100000, 20000, 150000, 60000));
    const std::string before = ArchiveForm();
    RightClick(CPoint(125000, 40000));
    EXPECT_EQ(g_shown.count, 1);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    EXPECT_EQ(Selected(), std::vector<CBaseDo*> { clicked });
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), 0);
}
