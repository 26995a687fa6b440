// The user-interface library: where control bars keep their state, and the
// menu manager forgetting menus that are gone.
#include <QUI/ControlBarMgr.h>
#include <QUI/MenuMgr.h>

#include <windows.h>

#include <gtest/gtest.h>

TEST(ControlBarMgr, BarSectionsLieBelowTheSubKeyOnly)
{
    QUIControlBarMgr::SetRegSubKey(nullptr);
    EXPECT_TRUE(QUIControlBarMgr::GetBarSection(L"Tools").IsEmpty());
    QUIControlBarMgr::SetRegSubKey(L"QUIControlBarMgrInfo.1");
    EXPECT_EQ(QUIControlBarMgr::GetRegSubKey(), CString(L"QUIControlBarMgrInfo.1"));
    EXPECT_EQ(QUIControlBarMgr::GetBarSection(L"Tools"), CString(L"QUIControlBarMgrInfo.1\\Tools"));
    EXPECT_TRUE(QUIControlBarMgr::GetBarSection(L"").IsEmpty());
    EXPECT_TRUE(QUIControlBarMgr::GetBarSection(nullptr).IsEmpty());
}

TEST(MenuMgr, IdleDropsDestroyedMenusOncePerIdleSpell)
{
    QUIMenuMgr& manager = QUIMenuMgr::Instance();
    HMENU hBar = ::CreateMenu();
    HMENU hPopup = ::CreatePopupMenu();
    ::AppendMenuW(hPopup, MF_STRING, 100, L"Item");
    ::AppendMenuW(hBar, MF_POPUP, reinterpret_cast<UINT_PTR>(hPopup), L"File");
    const int before = manager.GetMenuCount();
    manager.AddMenu(hBar);
    manager.AddMenu(hBar);  // once only
    EXPECT_EQ(manager.GetMenuCount(), before + 2);
    EXPECT_TRUE(manager.IsManaged(hPopup));

    ::DestroyMenu(hBar);  // with its popup
    EXPECT_FALSE(manager.OnIdle(2));
    EXPECT_EQ(manager.GetMenuCount(), before + 2);  // not on later passes
    EXPECT_FALSE(manager.OnIdle(1));
    EXPECT_EQ(manager.GetMenuCount(), before);
    EXPECT_FALSE(manager.IsManaged(hPopup));
    manager.AddMenu(nullptr);
    EXPECT_EQ(manager.GetMenuCount(), before);

    manager.SetCommandImage(100, 3);
    EXPECT_EQ(manager.GetCommandImage(100), 3);
    manager.SetCommandImage(100, -1);
    EXPECT_EQ(manager.GetCommandImage(100), -1);
}
