// Controls of a thread without widgets keep their state in their records
// and answer every message as they do on the user-interface thread.
#include "ControlTestSupport.h"
#include <gtest/gtest.h>
#include <thread>

namespace {

// Works a list box, an edit and a combo box on a worker thread while the user-interface thread
// does nothing but wait in join, so no answer can depend on that thread's help. The worker makes,
// uses and destroys its own windows, since a window belongs to the thread that created it.
TEST(ThreadControlsTest, ControlsWithoutWidgetsAnswerFromTheirRecords)
{
    ctltest::Parent parent;  // the user-interface thread is this one; the worker has none
    // An ASSERT in the worker leaves the lambda, not the test. The flag is set last and read after
    // join, so it tells whether the steps ran to their end.
    bool done = false;
    std::thread worker([&] {
        HWND top = CreateWindowExW(0, L"Static", L"holder", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(top);
        HWND list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | LBS_SORT | LBS_EXTENDEDSEL, 0, 0, 100, 100, top,
                                    reinterpret_cast<HMENU>(1), nullptr, nullptr);
        HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | ES_MULTILINE, 0, 0, 100, 100, top,
                                    reinterpret_cast<HMENU>(2), nullptr, nullptr);
        HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 100, top,
                                     reinterpret_cast<HMENU>(3), nullptr, nullptr);
        ASSERT_TRUE(list && edit && combo);
        for (const wchar_t *text : { L"b", L"a", L"c" })
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // LBS_SORT turns b, a, c into a, b, c, so c is at index 2. A start of -1 searches from the
        // top.
        EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"c")), 2);
        SendMessageW(list, LB_SELITEMRANGEEX, 0, 1);
        EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 2);
        RECT second {};
        SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
        EXPECT_GT(second.top, 0);
        for (wchar_t ch : std::wstring(L"ab\rcd"))
            SendMessageW(edit, WM_CHAR, ch, 1);
        EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
        // The typed \r is stored as a CR LF pair: a, b, CR and LF take 0 to 3, so the second line
        // starts at 4.
        EXPECT_EQ(SendMessageW(edit, EM_LINEINDEX, 1, 0), 4);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        wchar_t text[8] {};
        GetWindowTextW(combo, text, 8);
        EXPECT_EQ(std::wstring(text), L"item");
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        // Takes the three child controls with it.
        DestroyWindow(top);
        done = true;
    });
    worker.join();
    EXPECT_TRUE(done);
}

} // namespace
