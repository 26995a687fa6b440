// Another program started and spoken to: a peer of the tests that logs its
// arguments and the messages it gets. Each test waits on the peer's log or
// its process, never on the clock alone.
#include "browser/RemoteProcess.h"

#include <TestSupport/TempFolder.h>

#include <afxwin.h>
#include <vnprocess.h>
#include <vntext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Starts the peer program VN_WINDOW_PEER through CRemoteProcess and compares what the peer wrote
// in its log with what was sent. The fixture makes a main window and a new log path for each test;
// Line builds a command line naming the mode and that log, Start launches it, and Lines and Has
// read the log back. The peer writes from another process, so its start and its end are awaited
// with Until, which keeps this thread's messages moving; after SendData the log can be read at
// once.
CWinApp theApp(L"RemoteProcessTest");

class CTestRemote : public CRemoteProcess
{
public:
    // The wait is the inherited m_startWaitMs. A test passes 50 to have Start return while the
    // peer still has no window.
    explicit CTestRemote(DWORD startWaitMs = 10000) { m_startWaitMs = startWaitMs; }
};

// A log that does not exist yet reads as no lines, so callers can poll before the peer has written
// anything.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The whole line must match, so a line that is only partly written does not count yet.
bool Has(const std::string& path, const std::string& line)
{
    for (const std::string& l : Lines(path))
        if (l == line)
            return true;
    return false;
}

// Pumps this thread's messages until done or 15 s pass.
bool Until(const std::function<bool()>& done)
{
    // 1500 rounds of a 10 ms sleep make the 15 s; the time spent in done and in message handlers
    // comes on top.
    for (int i = 0; i < 1500; ++i) {
        if (done())
            return true;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the last sleep, for a condition that came true during it.
    return done();
}

// Quotes inside the text are not escaped, so this is for plain paths only.
std::wstring Quote(const std::string& text) { return L"\"" + VnUtf8ToWide(text) + L"\""; }

class RemoteProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_main.CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr);
        theApp.m_pMainWnd = &m_main;
        m_log = m_folder.Native("peer.log");
    }
    void TearDown() override
    {
        // Cleared before the window is destroyed, so the application never points at a window that
        // is gone.
        theApp.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }

    std::wstring Line(const std::string& mode, const std::wstring& rest = L"") const
    {
        // The rest is appended as it stands, so the caller quotes it: mode late with rest 1500
        // gives "peer" late "log" 1500.
        return Quote(VN_WINDOW_PEER) + L" " + VnUtf8ToWide(mode) + L" " + Quote(m_log) + (rest.empty() ? L"" : L" " + rest);
    }
    std::wstring Program() const { return VnUtf8ToWide(VN_WINDOW_PEER); }

    TestSupport::TempFolder m_folder;
    CWnd m_main;
    std::string m_log;
};

TEST_F(RemoteProcess, StartsWithExactArgumentsSendsDataOnceAndCloses)
{
    CTestRemote remote;
    // The third argument is full of shell syntax and must arrive letter for letter, which it would
    // not if a shell read the line. The second reaches the peer as quote"d.
    const std::wstring line
        = Line("window", L"\"two words\" \"quote\\\"d\" \"$(touch x); rm -rf * | cat &\" plain");
    ASSERT_TRUE(remote.Start(Program().c_str(), std::wstring(line).c_str()));
    ASSERT_TRUE(Until([&] { return Has(m_log, "shown"); }));
    const std::vector<std::string> expected { "arg two words", "arg quote\"d", "arg $(touch x); rm -rf * | cat &",
                                              "arg plain", "shown" };
    EXPECT_EQ(Lines(m_log), expected);

    const DWORD first = remote.GetProcessId();
    EXPECT_TRUE(remote.Start(Program().c_str(), line.c_str()));  // running: nothing started
    EXPECT_EQ(remote.GetProcessId(), first);

    ASSERT_NE(remote.GetWindow(), nullptr);
    remote.SendData(7, "hello", 5);  // returns once handled
    EXPECT_TRUE(Has(m_log, "data 7 hello " + std::to_string(getpid())));

    // Only the two messages cross to another program.
    EXPECT_EQ(::SendMessageW(remote.GetWindow()->GetSafeHwnd(), WM_USER + 5, 1, 2), 0);

    EXPECT_TRUE(remote.Close());
    EXPECT_FALSE(remote.IsRunning());
    // The peer may still be writing when Close returns; its last line is awaited before the lines
    // are counted.
    EXPECT_TRUE(Until([&] { return Has(m_log, "ended"); }));
    const std::vector<std::string> after = Lines(m_log);
    EXPECT_EQ(std::count(after.begin(), after.end(), std::string("close")), 1);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& l) { return l.rfind("data", 0) == 0; }), 1);
}

TEST_F(RemoteProcess, DataBeforeTheWindowExistsIsNotSent)
{
    CTestRemote remote(50);
    ASSERT_TRUE(remote.Start(Program().c_str(), Line("late", L"1500").c_str()));
    EXPECT_EQ(remote.GetWindow(), nullptr);
    remote.SendData(1, "early", 5);
    ASSERT_TRUE(Until([&] { return remote.GetWindow() != nullptr; }));
    remote.SendData(2, "late", 4);
    EXPECT_TRUE(Has(m_log, "data 2 late " + std::to_string(getpid())));
    // The early message must be dropped, not kept and delivered once the window is there.
    for (const std::string& l : Lines(m_log))
        EXPECT_EQ(l.find("early"), std::string::npos) << l;
    remote.Close();
}

TEST_F(RemoteProcess, AProgramThatQuitsIsForgottenAndStartedAfresh)
{
    CTestRemote remote;
    ASSERT_TRUE(remote.Start(Program().c_str(), Line("window").c_str()));
    CWnd* window = remote.GetWindow();
    ASSERT_NE(window, nullptr);
    const DWORD first = remote.GetProcessId();
    ::SendMessageW(window->GetSafeHwnd(), WM_CLOSE, 0, 0);  // it quits by itself
    ASSERT_TRUE(Until([&] { return !remote.IsRunning(); }));
    // The window pointer taken before the peer quit must not be used from here on; GetWindow now
    // answers null.
    EXPECT_EQ(remote.GetWindow(), nullptr);

    ASSERT_TRUE(remote.Start(Program().c_str(), Line("window").c_str()));
    EXPECT_NE(remote.GetProcessId(), first);
    EXPECT_NE(remote.GetWindow(), nullptr);
    remote.Close();
}

TEST_F(RemoteProcess, CloseWhenIdleSendsNothing)
{
    CTestRemote remote;
    EXPECT_TRUE(remote.Close());
    EXPECT_EQ(remote.GetWindow(), nullptr);
    remote.SendData(1, "x", 1);
    EXPECT_FALSE(remote.IsRunning());
}

TEST_F(RemoteProcess, WaitingForAWindowThatNeverComes)
{
    PROCESS_INFORMATION info {};
    // Started without CRemoteProcess, so the handles in info belong to this test, which closes
    // them at the end.
    ASSERT_TRUE(VnCreateProcess(Program().c_str(), { Program(), L"nowindow", VnUtf8ToWide(m_log), L"800" }, &info));
    EXPECT_EQ(::WaitForInputIdle(info.hProcess, 200), static_cast<DWORD>(WAIT_TIMEOUT));
    // Once it has ended without a window, waiting fails at once.
    ASSERT_EQ(::WaitForSingleObject(info.hProcess, 15000), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForInputIdle(info.hProcess, 5000), static_cast<DWORD>(WAIT_FAILED));
    ::CloseHandle(info.hProcess);
    if (info.hThread)
        ::CloseHandle(info.hThread);
}

} // namespace
