// Every control message with null pointers and odd numbers: answered, never
// a crash, and the control still works afterwards. Messages that come before
// a control's record is made or after it is gone are DefWindowProc's.
#include "ComctlTestSupport.h"
#include <gtest/gtest.h>
#include <QString>
#include <QWidget>
#include <climits>
#include <map>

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

// The messages of every control class: edit, scroll bar and button
// messages, combo box, static and list box messages, and the common
// controls' ranges.
struct Range {
    UINT first;
    UINT last;
};
constexpr Range kControlMessages[] = {
    { 0x00B0, 0x00FE }, { 0x0140, 0x01B0 }, { WM_USER, WM_USER + 0x100 }, { LVM_FIRST, LVM_FIRST + 0x100 },
    { TV_FIRST, TV_FIRST + 0x80 }, { HDM_FIRST, HDM_FIRST + 0x30 }, { TCM_FIRST, TCM_FIRST + 0x50 },
};

// Sends them all with empty parameters; the number of answers that were not 0.
int AnswersWithoutRecord(HWND hwnd)
{
    int answered = 0;
    for (const Range &range : kControlMessages)
        for (UINT message = range.first; message <= range.last; ++message)
            answered += SendMessageW(hwnd, message, 0, 0) != 0;
    return answered;
}

std::map<HWND, WNDPROC> g_subclassed;
int g_probed = 0;
int g_answered = 0;

// Sees WM_NCDESTROY after the control has let its record go.
LRESULT CALLBACK AfterDestroyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC previous = g_subclassed[hwnd];
    const LRESULT result = CallWindowProcW(previous, hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ++g_probed;
        g_answered += AnswersWithoutRecord(hwnd);
        g_subclassed.erase(hwnd);
    }
    return result;
}

// Sees each window while it is being made, before WM_NCCREATE.
LRESULT CALLBACK BeforeCreateHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        ++g_probed;
        g_answered += AnswersWithoutRecord(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(BadInputTest, MessagesBeforeTheRecordIsMadeOrAfterItIsGoneAreLeftToTheDefault)
{
    HWND parent = MakeParent();
    ASSERT_TRUE(parent);
    const LPCWSTR classes[] = { L"Button",        L"Edit",          L"Static",         L"ListBox",
                                L"ComboBox",      L"ScrollBar",     WC_LISTVIEWW,      WC_TREEVIEWW,
                                WC_HEADERW,       WC_TABCONTROLW,   TRACKBAR_CLASSW,   UPDOWN_CLASSW,
                                PROGRESS_CLASSW,  TOOLTIPS_CLASSW,  TOOLBARCLASSNAMEW, STATUSCLASSNAMEW };
    for (LPCWSTR cls : classes) {
        SCOPED_TRACE(::testing::Message() << "class " << QString::fromWCharArray(cls).toStdString());
        g_probed = g_answered = 0;
        HHOOK hook = SetWindowsHookExW(WH_CBT, &BeforeCreateHook, nullptr, GetCurrentThreadId());
        HWND control = MakeControl(parent, cls, 0, 0, 0, 200, 150);
        UnhookWindowsHookEx(hook);
        ASSERT_TRUE(control);
        EXPECT_GE(g_probed, 1);
        g_subclassed[control] = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfterDestroyProc)));
        const int before = g_probed;
        DestroyWindow(control);
        EXPECT_EQ(g_probed, before + 1);
        EXPECT_EQ(g_answered, 0);
        g_subclassed.clear();
    }
    DestroyWindow(parent);
    Pump();
}

} // namespace
