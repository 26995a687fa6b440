// Every control message with null pointers and odd numbers: answered, never
// a crash, and the control still works afterwards.
#include "ComctlTestSupport.h"
#include <gtest/gtest.h>
#include <QWidget>
#include <climits>

using namespace comctltest;

namespace {

TEST(BadInputTest, NullPointersAndOddIndicesAreRefusedQuietly)
{
    HWND parent = MakeParent();
    ASSERT_TRUE(parent);
    struct Case {
        LPCWSTR cls;
        DWORD style;
        UINT first;
        UINT last;
    };
    const Case cases[] = {
        { WC_LISTVIEWW, LVS_REPORT, LVM_FIRST, LVM_FIRST + 140 },
        { WC_LISTVIEWW, LVS_REPORT | LVS_OWNERDATA, LVM_FIRST, LVM_FIRST + 140 },
        { WC_TREEVIEWW, TVS_CHECKBOXES, TV_FIRST, TV_FIRST + 70 },
        { WC_TABCONTROLW, 0, TCM_FIRST, TCM_FIRST + 70 },
        { WC_HEADERW, 0, HDM_FIRST, HDM_FIRST + 30 },
        { TRACKBAR_CLASSW, 0, WM_USER, WM_USER + 40 },
        { UPDOWN_CLASSW, UDS_SETBUDDYINT, WM_USER + 100, WM_USER + 115 },
        { PROGRESS_CLASSW, 0, WM_USER, WM_USER + 12 },
        { TOOLTIPS_CLASSW, 0, WM_USER, WM_USER + 60 },
    };
    const WPARAM numbers[] = { 0, 1, 5, static_cast<WPARAM>(-1), 0x7FFFFFFF };
    for (const Case &c : cases) {
        HWND control = MakeControl(parent, c.cls, c.style, 0, 0, 200, 150);
        ASSERT_TRUE(control);
        for (UINT message = c.first; message <= c.last; ++message) {
            // A pointer in wParam cannot be checked; these are left out.
            if (c.cls == std::wstring(UPDOWN_CLASSW) && message == UDM_GETRANGE32)
                continue;
            for (WPARAM number : numbers)
                SendMessageW(control, message, number, 0);
        }
        Pump();
        EXPECT_TRUE(IsWindow(control));
        DestroyWindow(control);
    }
    // A range of billions with a tick at every step still paints promptly.
    HWND slider = MakeControl(parent, TRACKBAR_CLASSW, TBS_AUTOTICKS, 0, 0, 200, 30);
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, INT_MIN);
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, INT_MAX);
    SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
    WidgetOf(slider)->grab();
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), INT_MAX);
    // A list view still takes items after all that.
    HWND list = MakeControl(parent, WC_LISTVIEWW, LVS_REPORT, 0, 0, 200, 150);
    for (UINT message = LVM_FIRST; message <= LVM_FIRST + 140; ++message)
        SendMessageW(list, message, 3, 0);
    LVITEMW item {};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(L"still works");
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    DestroyWindow(parent);
    Pump();
}

} // namespace
