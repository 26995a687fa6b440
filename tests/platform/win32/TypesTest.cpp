/*
 * Checks the basic Win32 macros, the case-blind string comparisons and the per-thread last error
 * against fixed values.
 */
#include <windows.h>
#include <gtest/gtest.h>
#include <thread>

TEST(Win32Types, ColourAndWordMacros)
{
    COLORREF c = RGB(0x12, 0x34, 0x56);
    // Red sits in the lowest byte, so the bytes read in reverse order.
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
    LPARAM lp = MAKELPARAM(-5, 7);
    // -5 is stored as the word 0xFFFB and must be sign-extended when read back.
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 7);
    EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
}

TEST(Win32Types, HresultTests)
{
    // S_FALSE is 1, and only negative values count as failures.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
    EXPECT_EQ(HRESULT_CODE(E_OUTOFMEMORY), ERROR_OUTOFMEMORY);
}

TEST(Win32Crt, CompareWithoutCase)
{
    EXPECT_EQ(_wcsicmp(L"Software\\Quarn", L"SOFTWARE\\quarn"), 0);
    EXPECT_LT(_wcsicmp(L"abc", L"ABD"), 0);
    // The limit of 3 stops before the differing X and y.
    EXPECT_EQ(_wcsnicmp(L"abcX", L"ABCy", 3), 0);
    // Beyond ASCII too, whatever the process locale.
    EXPECT_EQ(_wcsicmp(L"\u00C9t\u00E9 \u0416", L"\u00E9T\u00C9 \u0436"), 0);
    EXPECT_LT(_wcsicmp(L"\u00E9a", L"\u00C9B"), 0);
}

TEST(Win32LastError, IsKeptPerThread)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    // Starts at 1 so that a 0 can only have come from the new thread.
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
