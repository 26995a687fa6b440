// List boxes and combo boxes keep their items alike: the selected item
// stays selected as items come and go before it, and goes with its item.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>

using namespace ctltest;

namespace {

struct ItemMessages {
    LPCWSTR cls;
    DWORD style;
    UINT add, insert, remove, setCurSel, getCurSel, getText, setItemData, getItemData;
};

constexpr ItemMessages kKinds[] = {
    { L"ListBox", 0, LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_SETCURSEL, LB_GETCURSEL, LB_GETTEXT,
      LB_SETITEMDATA, LB_GETITEMDATA },
    { L"ComboBox", CBS_DROPDOWNLIST, CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_SETCURSEL, CB_GETCURSEL,
      CB_GETLBTEXT, CB_SETITEMDATA, CB_GETITEMDATA },
};

TEST(ItemListsTest, SelectionAndDataFollowTheirItem)
{
    for (const ItemMessages &kind : kKinds) {
        SCOPED_TRACE(kind.cls[0] == L'L' ? "list box" : "combo box");
        Parent parent;
        HWND control = parent.Make(kind.cls, kind.style, 7, L"", 10, 10, 150, 120);
        ASSERT_TRUE(control);
        for (const wchar_t *text : { L"a", L"b", L"c" })
            SendMessageW(control, kind.add, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(SendMessageW(control, kind.setCurSel, 1, 0), 1);
        SendMessageW(control, kind.setItemData, 1, 42);

        // An item before the selection moves it along, with its data.
        EXPECT_EQ(SendMessageW(control, kind.insert, 0, reinterpret_cast<LPARAM>(L"first")), 0);
        EXPECT_EQ(SendMessageW(control, kind.getCurSel, 0, 0), 2);
        EXPECT_EQ(SendMessageW(control, kind.getItemData, 2, 0), 42);
        wchar_t text[8] {};
        EXPECT_EQ(SendMessageW(control, kind.getText, 2, reinterpret_cast<LPARAM>(text)), 1);
        EXPECT_EQ(std::wstring(text), L"b");
        // Taking an item after it leaves it; taking one before moves it back.
        EXPECT_EQ(SendMessageW(control, kind.remove, 3, 0), 3);
        EXPECT_EQ(SendMessageW(control, kind.getCurSel, 0, 0), 2);
        EXPECT_EQ(SendMessageW(control, kind.remove, 0, 0), 2);
        EXPECT_EQ(SendMessageW(control, kind.getCurSel, 0, 0), 1);
        // The selected item going takes the selection with it.
        EXPECT_EQ(SendMessageW(control, kind.remove, 1, 0), 1);
        EXPECT_EQ(SendMessageW(control, kind.getCurSel, 0, 0), LB_ERR);
        EXPECT_EQ(SendMessageW(control, kind.getItemData, 0, 0), 0);
    }
}

} // namespace
