// The test program driven headless through messages: command routing,
// update handlers, idle time, timers, painting, the file commands, closing
// with changes, threads, settings, and a picture of the main window.
#include <algorithm>
#include "TestDraw.h"
#include <afxcmn.h>
#include <commdlg.h>
#include <TestSupport/Sandbox.h>
#include <memory>
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// What message boxes and file dialogs answer, and what they were asked.
int g_boxAnswer = IDCANCEL;
std::vector<std::wstring> g_boxTexts;
// Empty means that the user cancels the dialog.
std::wstring g_fileAnswer;
// TRUE for an open dialog, FALSE for a save dialog, in the order asked.
std::vector<BOOL> g_fileAsked;

int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    // A null text is noted as an empty one, so the number of entries still equals the number of
    // boxes shown.
    g_boxTexts.emplace_back(text ? text : L"");
    return g_boxAnswer;
}

BOOL AnswerFile(LPOPENFILENAMEW ofn, BOOL bOpen)
{
    g_fileAsked.push_back(bOpen);
    // A path that does not fit with its terminator counts as a cancel: 10 characters need nMaxFile
    // to be at least 11.
    if (g_fileAnswer.empty() || g_fileAnswer.size() + 1 > ofn->nMaxFile)
        return FALSE;
    wcscpy(ofn->lpstrFile, g_fileAnswer.c_str());
    return TRUE;
}

// One sandbox for the suite: the program starts once.
std::unique_ptr<TestSupport::Sandbox> g_sandbox;
std::filesystem::path g_folder;

// Drives the single running application from the test's own thread. Documents, the active child
// and settings persist between tests in the same process, so a test that depends on counts takes
// them first or needs a fresh start.
class TestDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_sandbox = std::make_unique<TestSupport::Sandbox>();
        g_folder = g_sandbox->Root();
        // Static, because __wargv keeps pointing at these after the set-up returns.
        static wchar_t arg0[] = L"testdraw";
        static wchar_t *argv[] = { arg0, nullptr };
        __argc = 1;
        __wargv = argv;
        // The hooks go in before the program starts, so a box or dialog during start-up is
        // answered instead of waiting for a user.
        VnSetMessageBoxHook(&AnswerBox);
        VnSetFileDialogHook(&AnswerFile);
        static wchar_t commandLine[] = L"";
        AfxWinInit(nullptr, nullptr, commandLine, SW_SHOW);
        // With no arguments the command line means a new file, so the suite begins with one
        // drawing open and its child active.
        ASSERT_TRUE(theApp.InitInstance());
    }

    static void TearDownTestSuite() { g_sandbox.reset(); }

    void SetUp() override
    {
        // Messages left by the previous test are handled before the records are cleared; otherwise
        // their entries would show up in this test's log.
        Pump();
        TestDrawLog().clear();
        g_boxTexts.clear();
        g_fileAsked.clear();
        g_fileAnswer.clear();
        // Cancel is the default, so an unexpected question changes nothing on its own.
        g_boxAnswer = IDCANCEL;
    }

    // Everything waiting is handled, as the application's loop would.
    static void Pump()
    {
        MSG msg;
        // The message is only looked at here; PumpMessage then takes it from the queue. Because
        // the queue is known to hold something, that call does not block.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // A quit message is left in the queue, so that pumping does not swallow it.
            if (msg.message == WM_QUIT)
                return;
            theApp.PumpMessage();
        }
    }

    // Pumps until the condition holds or the time is up. The condition is tested before the clock,
    // so it is evaluated at least once even with a timeout of 0.
    static bool PumpUntil(const std::function<bool()> &done, int timeoutMs = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            // The wait before this lasts at most 10 ms, so a condition that changes without any
            // message is still noticed.
            Pump();
        }
        return true;
    }

    static CMainFrame *Frame() { return static_cast<CMainFrame *>(theApp.m_pMainWnd); }
    // Null when no child is open. View and Doc go through it without a check, so they need an
    // active child.
    static CMDIChildWnd *Child() { return Frame()->MDIGetActive(); }
    static CDrawView *View() { return static_cast<CDrawView *>(Child()->GetActiveView()); }
    static CDrawDoc *Doc() { return static_cast<CDrawDoc *>(Child()->GetActiveDocument()); }
    // Sent, not posted: the handler has finished when this returns. The zero high word and lParam
    // mark the command as coming from a menu.
    static void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }

    // Finds a top-level menu by its exact text, ampersand included, on a visible menu bar. Hidden
    // bars are passed over, and null is returned when no title matches.
    static QMenu *BarMenu(const QString &title)
    {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *bar = qobject_cast<QMenuBar *>(widget); bar && bar->isVisible())
                for (QAction *action : bar->actions())
                    if (action->text() == title)
                        return action->menu();
        return nullptr;
    }

    // MF_BYCOMMAND searches the submenus too, so the bar's handle is enough.
    static UINT State(HMENU hMenu, UINT id) { return ::GetMenuState(hMenu, id, MF_BYCOMMAND); }
};

TEST_F(TestDraw, MenuCommandGoesToViewDocumentFrameAndApplicationInOrder)
{
    // Each class's handler notes the command and lets it go on. With an
    // active child, the child frame passes it to the application before the
    // main frame gets it, and the main frame then to the application again.
    const std::vector<std::wstring> route { L"view", L"document", L"childframe", L"app", L"mainframe", L"app" };
    // The route handlers all return FALSE, which is why one command visits them all. The
    // application appears twice because both frames pass the command on to it.
    Command(ID_DRAW_ROUTE);
    EXPECT_EQ(TestDrawLog(), route);

    // The same through the Qt menu bar: the item posts WM_COMMAND.
    TestDrawLog().clear();
    QMenu *edit = BarMenu(QStringLiteral("&Edit"));
    ASSERT_TRUE(edit);
    // Opening a popup is what refreshes its items, so the signal is raised by hand before the item
    // is triggered.
    emit edit->aboutToShow();
    QAction *routeItem = nullptr;
    for (QAction *action : edit->actions())
        if (action->text() == QStringLiteral("&Route"))
            routeItem = action;
    ASSERT_TRUE(routeItem);
    routeItem->trigger();
    // The trigger has only queued the command; without pumping, the log would still be empty.
    Pump();
    EXPECT_EQ(TestDrawLog(), route);

    // A command the view handles stops there.
    TestDrawLog().clear();
    Command(ID_DRAW_FILL);
    // The document takes this command with a plain ON_COMMAND entry, which ends the routing, and
    // its handler logs nothing.
    EXPECT_TRUE(TestDrawLog().empty());
    EXPECT_EQ(Doc()->m_fill, RGB(0x20, 0x60, 0xC0));
}

TEST_F(TestDraw, AClickInTheActiveViewTakesTheFocusBack)
{
    // The view is already the active one, so what is tested is the keyboard focus coming back
    // without any change of active view.
    CView *pView = View();
    ASSERT_TRUE(pView);
    // A pane of the main window has the keyboard.
    CEdit pane;
    ASSERT_TRUE(pane.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), Frame(), 0x7F01));
    pane.SetFocus();
    ASSERT_EQ(::GetFocus(), pane.m_hWnd);
    // As a click asks the window under the mouse.
    pView->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Frame()->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(::GetFocus(), pView->m_hWnd);
    EXPECT_EQ(Child()->GetActiveView(), pView);
    // The window is destroyed here, while its CEdit object still exists.
    pane.DestroyWindow();
}

TEST_F(TestDraw, UpdateHandlersDisableAndCheckMenuItemsAndToolBarButtons)
{
    HMENU hMenu = ::GetMenu(Frame()->m_hWnd);
    ASSERT_EQ(hMenu, theApp.m_pDrawTemplate->m_hMenuShared);  // the document type's menu
    QMenu *edit = BarMenu(QStringLiteral("&Edit"));
    QMenu *view = BarMenu(QStringLiteral("&View"));
    ASSERT_TRUE(edit && view);
    // The two popups are refreshed first; the states read below are those the update handlers set
    // during these signals.
    emit edit->aboutToShow();
    emit view->aboutToShow();
    EXPECT_EQ(State(hMenu, ID_EDIT_CUT) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));   // its handler disables it
    EXPECT_EQ(State(hMenu, ID_DRAW_ORPHAN) & MF_GRAYED, static_cast<UINT>(MF_GRAYED)); // nobody handles it
    // Nothing updates this item explicitly; having a command handler in the document is enough to
    // keep it enabled.
    EXPECT_EQ(State(hMenu, ID_DRAW_FILL) & MF_GRAYED, 0u);
    // A new document starts with its grid on.
    EXPECT_EQ(State(hMenu, ID_VIEW_GRID) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(State(hMenu, ID_VIEW_TOOLBAR) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // The Qt menu shows the same states.
    for (QAction *action : edit->actions()) {
        if (action->text().startsWith(QStringLiteral("Cu&t"))) {
            EXPECT_FALSE(action->isEnabled());
        }
    }

    // The command alone flips the document's flag. The check mark follows when the popup opens
    // again.
    Command(ID_VIEW_GRID);
    emit view->aboutToShow();
    EXPECT_EQ(State(hMenu, ID_VIEW_GRID) & MF_CHECKED, 0u);

    // Idle time updates the tool bar's buttons.
    Command(ID_VIEW_GRID);
    // Idle is called directly with count 0, the first of a quiet spell, since the tool bar has no
    // popup that would trigger its updates. The grid was switched back on just before.
    theApp.OnIdle(0);
    CToolBar &bar = Frame()->m_wndToolBar;
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, ID_EDIT_CUT));
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONCHECKED, ID_VIEW_GRID));
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, ID_FILE_SAVE));
    EXPECT_TRUE(bar.GetToolBarCtrl().IsButtonEnabled(ID_FILE_SAVE));
    EXPECT_EQ(bar.GetToolBarCtrl().GetButtonCount(), static_cast<int>(bar.SendMessage(TB_BUTTONCOUNT)));
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(ID_EDIT_CUT)) & TBBS_DISABLED, static_cast<UINT>(TBBS_DISABLED));

    // Controls placed on the bar get the same updates; one that checks
    // itself is not disabled for want of a handler.
    const UINT kNobodysCommand = 0x7E01;
    CButton cut, grid, save, orphan, self;
    ASSERT_TRUE(cut.Create(L"Cut", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 8, 8), &bar, ID_EDIT_CUT));
    ASSERT_TRUE(grid.Create(L"Grid", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, CRect(0, 0, 8, 8), &bar, ID_VIEW_GRID));
    // Created disabled, so finding it enabled after idle time proves that the update reached it.
    ASSERT_TRUE(save.Create(L"Save", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_DISABLED, CRect(0, 0, 8, 8), &bar,
                            ID_FILE_SAVE));
    ASSERT_TRUE(orphan.Create(L"Orphan", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 8, 8), &bar, ID_DRAW_ORPHAN));
    // An automatic check box with a command that has no handler, to set against the plain button
    // for the orphan command, which does get disabled.
    ASSERT_TRUE(self.Create(L"Self", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 8, 8), &bar, kNobodysCommand));
    theApp.OnIdle(0);
    EXPECT_FALSE(cut.IsWindowEnabled());
    EXPECT_EQ(grid.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(save.IsWindowEnabled());
    EXPECT_FALSE(orphan.IsWindowEnabled());
    EXPECT_TRUE(self.IsWindowEnabled());
    // The grid goes off, and one idle pass must clear both the check box and the tool bar's own
    // button.
    Command(ID_VIEW_GRID);
    theApp.OnIdle(0);
    EXPECT_EQ(grid.GetCheck(), BST_UNCHECKED);
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONCHECKED, ID_VIEW_GRID));
    // The windows go before their CButton objects, and the shared tool bar is left as the other
    // tests expect it.
    for (CButton *button : { &cut, &grid, &save, &orphan, &self })
        button->DestroyWindow();

    // Hiding the tool bar through its command unchecks the item.
    Command(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(bar.IsWindowVisible());
    emit view->aboutToShow();
    EXPECT_EQ(State(hMenu, ID_VIEW_TOOLBAR) & MF_CHECKED, 0u);
    // The same command shows the bar again, so later tests find it visible.
    Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(bar.IsWindowVisible());
}

TEST_F(TestDraw, PostedMessageComesAfterALaterSentOneAndSendReturnsTheOtherThreadsResult)
{
    HWND hFrame = Frame()->m_hWnd;
    std::vector<WPARAM> order;
    // Static, because a lambda that is to serve as a window procedure cannot capture; it reaches
    // the local vector through this pointer.
    static std::vector<WPARAM> *s_order;
    s_order = &order;
    static WNDPROC s_previous;
    // Watch the frame's messages without changing what it does with them.
    s_previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        hFrame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Noted on arrival, before the frame handles it, so the vector holds the order of
            // delivery. The wParam tells the messages apart: 1 was posted, 20 was sent.
            if (m == WM_TESTDRAW_ASK)
                s_order->push_back(w);
            return ::CallWindowProcW(s_previous, h, m, w, l);
        })));
    // The frame answers wParam * 2 + 1, so 20 must come back as 41, and it writes the id of the
    // answering thread through lParam.
    LRESULT answer = 0;
    DWORD answeredOn = 0;
    std::thread other([&] {
        ::PostMessageW(hFrame, WM_TESTDRAW_ASK, 1, 0);
        answer = ::SendMessageW(hFrame, WM_TESTDRAW_ASK, 20, reinterpret_cast<LPARAM>(&answeredOn));
    });
    // The user-interface thread looks once both are waiting.
    for (int i = 0; i < 2000 && !(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Looking into the queue delivers waiting sent messages first, and only then yields posted
    // ones.
    Pump();
    // Must follow the pumping: the other thread is blocked in SendMessage until this thread
    // answers, so joining first would wait for ever.
    other.join();
    ::SetWindowLongPtrW(hFrame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_previous));
    // The message posted first is seen last. The old window procedure is already back, so no later
    // message can reach the local vector.
    EXPECT_EQ(order, (std::vector<WPARAM> { 20, 1 }));
    EXPECT_EQ(answer, 41);
    EXPECT_EQ(answeredOn, ::GetCurrentThreadId());
}

} // namespace

// A user-interface thread of its own, answering a thread message.
class CEchoThread : public CWinThread {
    // Lets AfxBeginThread create the object from its runtime class, on the way to the message
    // loop.
    DECLARE_DYNCREATE(CEchoThread)
public:
    // TRUE sends the thread into its message loop; FALSE would end it at once.
    BOOL InitInstance() override { return TRUE; }
    // Atomic, because the echo thread writes them and the test's thread reads them.
    static std::atomic<WPARAM> s_received;
    static std::atomic<DWORD> s_thread;

protected:
    afx_msg void OnEcho(WPARAM wParam, LPARAM)
    {
        // Both values are stored before the quit message is posted, so they are complete once the
        // thread has ended.
        s_received = wParam;
        s_thread = ::GetCurrentThreadId();
        ::PostQuitMessage(0);
    }
    DECLARE_MESSAGE_MAP()
};
std::atomic<WPARAM> CEchoThread::s_received { 0 };
std::atomic<DWORD> CEchoThread::s_thread { 0 };
IMPLEMENT_DYNCREATE(CEchoThread, CWinThread)
BEGIN_MESSAGE_MAP(CEchoThread, CWinThread)
    ON_THREAD_MESSAGE(WM_APP + 7, &CEchoThread::OnEcho)
END_MESSAGE_MAP()

namespace {

TEST_F(TestDraw, ThreadsRunFunctionsAndAnswerThreadMessages)
{
    // Started suspended, so that the fields below can be set before the thread runs.
    CWinThread *pThread = AfxBeginThread(RUNTIME_CLASS(CEchoThread), THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_TRUE(pThread);
    // Otherwise the object would delete itself when the thread ends, and the id read below would
    // come from freed memory.
    pThread->m_bAutoDelete = FALSE;
    EXPECT_EQ(pThread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_NE(pThread->m_nThreadID, ::GetCurrentThreadId());
    pThread->ResumeThread();
    // The thread makes its queue before it runs; posting waits for nothing.
    ASSERT_TRUE(PumpUntil([&] { return pThread->PostThreadMessage(WM_APP + 7, 42, 0) != FALSE; }));
    // The post is repeated until it first succeeds, so a single message arrives. Waiting for the
    // end then makes sure that the handler has run.
    ASSERT_TRUE(pThread->WaitForExit(3000));
    EXPECT_EQ(CEchoThread::s_received.load(), 42u);
    EXPECT_EQ(CEchoThread::s_thread.load(), pThread->m_nThreadID);
    delete pThread;

    static std::atomic<int> ran { 0 };
    // Without captures the lambda converts to a thread function. It reads its argument but does
    // not free it.
    CWinThread *pWorker = AfxBeginThread([](LPVOID p) -> UINT {
        ran = *static_cast<int *>(p);
        return 9;
    }, new int(5), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_TRUE(pWorker);
    pWorker->m_bAutoDelete = FALSE;
    // Gives a thread that was wrongly started time to show itself before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ran.load(), 0);  // held until resumed
    pWorker->ResumeThread();
    // The thread's handle is a real one: waited on, it gives the exit code.
    ASSERT_EQ(WaitForSingleObject(pWorker->m_hThread, 3000), WAIT_OBJECT_0);
    EXPECT_EQ(ran.load(), 5);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(pWorker->m_hThread, &exitCode));
    EXPECT_EQ(exitCode, 9u);
    // The integer still belongs to the test and is freed through the thread object, after the
    // thread has finished with it.
    delete static_cast<int *>(pWorker->m_pThreadParams);
    delete pWorker;
}

TEST_F(TestDraw, IdleTimeRunsWithRisingCountsAndStopsWhenOnIdleSaysSo)
{
    theApp.m_bRecordIdle = TRUE;
    // OnIdle then returns TRUE for counts 0 and 1 and FALSE for 2, so a full spell is recorded as
    // 0, 1, 2.
    theApp.m_nIdleLimit = 2;
    static int ticks = 0;
    // The callback captures nothing, so the timer's id is static. It changes when the first tick
    // sets a new timer.
    static UINT_PTR timer = 0;
    ticks = 0;
    // Two timer ticks each end a quiet spell; the second ends the loop. The
    // timer is set again at the first tick, so that the second cannot come
    // in the same batch of messages even when the machine is slow.
    static const TIMERPROC tick = [](HWND, UINT, UINT_PTR, DWORD) {
        ::KillTimer(nullptr, timer);
        // The first tick sets the timer again, the second posts quit with 7, which Run returns.
        if (++ticks == 2)
            ::PostQuitMessage(7);
        else
            timer = ::SetTimer(nullptr, 0, 40, tick);
    };
    timer = ::SetTimer(nullptr, 0, 40, tick);
    const int exitCode = theApp.Run();
    // Switched off again, so that the direct OnIdle calls of other tests add nothing to the
    // counts.
    theApp.m_bRecordIdle = FALSE;
    EXPECT_EQ(exitCode, 7);
    const std::vector<LONG> &counts = theApp.m_idleCounts;
    // Each quiet spell counts 0, 1, 2 and stops at the limit until a new
    // message starts the count again. (On a busy machine a tick can end a
    // spell before it reaches the limit.)
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts[0], 0);
    for (size_t i = 1; i < counts.size(); ++i) {
        // A count either restarts or follows its predecessor: 0, 1, 2, 0, 1 passes, 0, 2 does not.
        EXPECT_TRUE(counts[i] == 0 || counts[i] == counts[i - 1] + 1) << i;
        EXPECT_LE(counts[i], 2) << i;
    }
    // The first zero belongs to the spell before the first tick, the second to the one after it.
    EXPECT_GE(std::count(counts.begin(), counts.end(), 0), 2) << "the first tick starts a new spell";
    EXPECT_GE(std::count(counts.begin(), counts.end(), 2), 1) << "a quiet spell reaches the limit";
}

TEST_F(TestDraw, AKillClosesTheMainWindowWhileTheLoopRuns)
{
    auto *pFrame = static_cast<CMainFrame *>(theApp.m_pMainWnd);
    // The close is only counted, so the main window stays for the tests that follow.
    pFrame->m_bHoldClose = TRUE;
    pFrame->m_nCloses = 0;
    static UINT_PTR timer = 0;
    static const TIMERPROC kill = [](HWND, UINT, UINT_PTR, DWORD) {
        ::KillTimer(nullptr, timer);
        // Raised from a timer callback, so the signal arrives while the loop is running.
        std::raise(SIGTERM);
    };
    timer = ::SetTimer(nullptr, 0, 20, kill);
    // The signal leads to WM_CLOSE on the main window, whose handler then posts quit with 12.
    const int exitCode = theApp.Run();
    pFrame->m_bHoldClose = FALSE;
    EXPECT_EQ(exitCode, 12);
    EXPECT_EQ(pFrame->m_nCloses, 1);
    // Once the loop has ended, a kill ends the process again.
    struct sigaction action {};
    // A null new action changes nothing and just reads the current one.
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST_F(TestDraw, ViewTimerFires)
{
    CDrawView *pView = View();
    // The view counts ticks of id 1, the id set below.
    pView->m_nTimerTicks = 0;
    ASSERT_TRUE(pView->SetTimer(1, 15));
    // Two ticks show that the timer repeats; one could be a single shot.
    EXPECT_TRUE(PumpUntil([pView] { return pView->m_nTimerTicks >= 2; }));
    pView->KillTimer(1);
}

TEST_F(TestDraw, PaintingReachesOnlyTheInvalidatedRegion)
{
    CDrawView *pView = View();
    // Pending painting is finished first, so the paint counted below comes from the invalidated
    // part alone.
    pView->UpdateWindow();
    Pump();
    const int paints = pView->m_nPaints;
    // A new fill the view does not know of yet: only repainted parts show it.
    Doc()->m_fill = RGB(0, 200, 0);
    // The fields are set directly, without the commands, because those would repaint the whole
    // view. The grid is off since a line at x = 160 would cover the first pixel tested.
    Doc()->m_bGrid = FALSE;
    // The right and bottom edges lie outside: 189, 129 is the last pixel repainted and 190, 130
    // the first one left alone. The red shape ends before x = 110 and does not get in the way.
    CRect part(150, 100, 190, 130);
    pView->InvalidateRect(&part, FALSE);
    Pump();
    // One invalid rectangle gives one call of OnDraw, although the view fills its whole client
    // area there; the clipping keeps the rest unchanged.
    EXPECT_EQ(pView->m_nPaints, paints + 1);
    EXPECT_EQ(VnGetWindowPixel(pView->m_hWnd, 160, 110), RGB(0, 200, 0));
    EXPECT_EQ(VnGetWindowPixel(pView->m_hWnd, 189, 129), RGB(0, 200, 0));
    EXPECT_NE(VnGetWindowPixel(pView->m_hWnd, 190, 130), RGB(0, 200, 0));
    EXPECT_NE(VnGetWindowPixel(pView->m_hWnd, 140, 110), RGB(0, 200, 0));
    EXPECT_EQ(pView->m_nPaints, paints + 1);
}

TEST_F(TestDraw, FileNewSaveAsAndOpenGoThroughTheDocument)
{
    const int before = theApp.GetOpenDocumentCount();
    Command(ID_FILE_NEW);
    EXPECT_EQ(theApp.GetOpenDocumentCount(), before + 1);
    EXPECT_EQ(TestDrawLog(), (std::vector<std::wstring> { L"OnNewDocument" }));
    // The start-up drawing took number 1, so this expects no other new drawing before it.
    EXPECT_EQ(Doc()->GetTitle(), CString(L"Drawing2"));

    Command(ID_DRAW_FILL);
    // Setting the note does not mark the document; the fill command above did that.
    Doc()->m_strNote = L"saved note";
    EXPECT_TRUE(Doc()->IsModified());
    const std::wstring path = (g_folder / "first.tdw").wstring();
    g_fileAnswer = path;
    TestDrawLog().clear();
    Command(ID_FILE_SAVE_AS);
    // One save dialog, which is answered with the path set above.
    EXPECT_EQ(g_fileAsked, (std::vector<BOOL> { FALSE }));
    EXPECT_EQ(TestDrawLog(), (std::vector<std::wstring> { L"OnSaveDocument" }));
    EXPECT_TRUE(std::filesystem::exists(path));
    // Saving clears the modified flag, so the close below asks nothing.
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Doc()->GetPathName(), CString(path.c_str()));
    EXPECT_EQ(Doc()->GetTitle(), CString(L"first.tdw"));
    EXPECT_EQ((*theApp.m_pRecentFileList)[0], CString(path.c_str()));

    Command(ID_FILE_CLOSE);
    EXPECT_EQ(theApp.GetOpenDocumentCount(), before);
    TestDrawLog().clear();
    g_fileAsked.clear();
    // The file dialog still answers with the saved path.
    Command(ID_FILE_OPEN);
    EXPECT_EQ(g_fileAsked, (std::vector<BOOL> { TRUE }));
    EXPECT_EQ(TestDrawLog(), (std::vector<std::wstring> { L"OnOpenDocument" }));
    EXPECT_EQ(theApp.GetOpenDocumentCount(), before + 1);
    // The note and the fill differ from a new document's values, so they must have come back
    // through Serialize.
    EXPECT_EQ(Doc()->m_strNote, CString(L"saved note"));
    EXPECT_EQ(Doc()->m_fill, RGB(0x20, 0x60, 0xC0));
    // The same file again brings the open document forward.
    CDocument *pOpen = Doc();
    // The same pointer and an unchanged count: the file is not read a second time.
    EXPECT_EQ(theApp.OpenDocumentFile(path.c_str()), pOpen);
    EXPECT_EQ(theApp.GetOpenDocumentCount(), before + 1);

    // A damaged file is refused with a message and opens nothing.
    const std::filesystem::path bad = g_folder / "bad.tdw";
    // One byte is less than the first DWORD that Serialize reads, so loading runs into the end of
    // the file.
    std::ofstream(bad) << "x";
    g_boxTexts.clear();
    EXPECT_EQ(theApp.OpenDocumentFile(bad.wstring().c_str()), nullptr);
    EXPECT_EQ(g_boxTexts.size(), 1u);
    EXPECT_EQ(theApp.GetOpenDocumentCount(), before + 1);
    // A cancelled save leaves the file alone.
    g_fileAnswer.clear();
    // Marked by hand, so that a cancelled save can be told from a finished one by the flag that
    // remains.
    Doc()->SetModifiedFlag();
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(TestDraw, ClosingAModifiedDocumentAsksThroughSaveModified)
{
    Command(ID_FILE_NEW);
    TestDrawLog().clear();
    // Taken before the close, because the question must name the document.
    const CString title = Doc()->GetTitle();
    Command(ID_DRAW_FILL);
    CMDIChildWnd *pChild = Child();
    HWND hChild = pChild->m_hWnd;
    const int before = theApp.GetOpenDocumentCount();
    // Cancel stops the close: the window stays, and SaveModified is the one entry in the log.
    g_boxAnswer = IDCANCEL;
    pChild->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(hChild));
    EXPECT_EQ(TestDrawLog(), (std::vector<std::wstring> { L"SaveModified" }));
    ASSERT_EQ(g_boxTexts.size(), 1u);
    EXPECT_EQ(CString(g_boxTexts[0].c_str()), L"Save changes to " + title + L"?");

    // Yes saves through the file dialog first.
    g_boxAnswer = IDYES;
    // The new drawing has no path yet, so Yes needs a file name from the dialog.
    g_fileAnswer = (g_folder / "closed.tdw").wstring();
    TestDrawLog().clear();
    pChild->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hChild));
    // The question comes before the save, and the window goes only after the save has succeeded.
    EXPECT_EQ(TestDrawLog(), (std::vector<std::wstring> { L"SaveModified", L"OnSaveDocument" }));
    EXPECT_TRUE(std::filesystem::exists(g_folder / "closed.tdw"));
    EXPECT_EQ(theApp.GetOpenDocumentCount(), before - 1);

    // No drops the changes.
    Command(ID_FILE_NEW);
    Command(ID_DRAW_FILL);
    // No closes the window without saving, although the document is modified.
    g_boxAnswer = IDNO;
    hChild = Child()->m_hWnd;
    Child()->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hChild));
}

// A tool bar from its TOOLBAR resource: the buttons, and the images cut from
// the bitmap of the same name, the button-face grey left transparent.
TEST_F(TestDraw, ToolBarTakesButtonsAndImagesFromItsResources)
{
    // A second bar beside the frame's own, so the shared tool bar stays untouched.
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(Frame(), TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), 0xE880));
    ASSERT_TRUE(bar.LoadToolBar(IDR_MAINFRAME));
    EXPECT_EQ(bar.SendMessage(TB_BUTTONCOUNT), 4);
    // The index counts from 0, so Save is the last of the four.
    EXPECT_EQ(bar.SendMessage(TB_COMMANDTOINDEX, ID_FILE_SAVE), 3);
    EXPECT_FALSE(bar.LoadBitmap(MAKEINTRESOURCEW(999)));  // no such bitmap

    QToolBar *qbar = nullptr;
    // The Qt widgets carry their window handle in this property, which leads from the MFC object
    // to the widget.
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(bar.m_hWnd));
    for (QWidget *w : QApplication::allWidgets())
        if (w->property("vn_hwnd") == wanted)
            qbar = qobject_cast<QToolBar *>(w);
    ASSERT_TRUE(qbar);
    const QList<QAction *> actions = qbar->actions();
    // Checked before the table below uses actions up to index 3.
    ASSERT_EQ(actions.size(), 4);
    const struct {
        int action;
        QRgb colour;
    } cases[] = { { 0, qRgb(255, 0, 0) }, { 2, qRgb(0, 160, 0) }, { 3, qRgb(0, 0, 255) } };
    for (const auto &c : cases) {
        const QImage image = actions[c.action]->icon().pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << c.action;
        // The middle pixel shows which image the button got; the corner lies in the grey
        // background and must have alpha 0.
        EXPECT_EQ(image.pixel(8, 8), c.colour) << c.action;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.action;
    }
    bar.DestroyWindow();
}

TEST_F(TestDraw, AcceleratorKeysBecomeCommands)
{
    const int before = theApp.GetOpenDocumentCount();
    QWidget *widget = nullptr;
    // The key events go to the main frame's own widget, found by its window handle.
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(Frame()->m_hWnd));
    for (QWidget *w : QApplication::allWidgets())
        if (w->property("vn_hwnd") == wanted)
            widget = w;
    ASSERT_TRUE(widget);
    // The text is the control character that Ctrl+N produces: N is the 14th letter, 0x0E.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, QString(QChar(0x0E)));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_N, Qt::ControlModifier);
    QApplication::sendEvent(widget, &release);
    // Control is released too, so that no later test runs with the key held down.
    QKeyEvent controlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(widget, &controlUp);
    // Pumped so that the key becomes the File New command, seen as one more open document.
    Pump();
    EXPECT_EQ(theApp.GetOpenDocumentCount(), before + 1);
}

TEST_F(TestDraw, CommandLineSwitchesAreRead)
{
    struct Case {
        std::vector<const wchar_t *> args;
        int command;
        const wchar_t *file;
        BOOL embedded;
    };
    // Pairs of arguments with the command, file name and embedding flag they must give. No
    // arguments mean a new file, and a lone name means opening it.
    const Case cases[] = {
        { {}, CCommandLineInfo::FileNew, L"", FALSE },
        { { L"drawing.tdw" }, CCommandLineInfo::FileOpen, L"drawing.tdw", FALSE },
        { { L"/p", L"drawing.tdw" }, CCommandLineInfo::FilePrint, L"drawing.tdw", FALSE },
        { { L"-pt", L"drawing.tdw", L"Printer" }, CCommandLineInfo::FilePrintTo, L"drawing.tdw", FALSE },
        { { L"/Embedding" }, CCommandLineInfo::FileNew, L"", TRUE },
        { { L"/Unregserver" }, CCommandLineInfo::AppUnregister, L"", FALSE },
        // Paths start with '/': only a known switch name that is no path is a switch.
        { { L"/home/me/drawing.tdw" }, CCommandLineInfo::FileOpen, L"/home/me/drawing.tdw", FALSE },
        { { L"/p", L"/tmp/drawing.tdw" }, CCommandLineInfo::FilePrint, L"/tmp/drawing.tdw", FALSE },
        { { L"/tmp" }, CCommandLineInfo::FileOpen, L"/tmp", FALSE },
        { { L"/unknown" }, CCommandLineInfo::FileOpen, L"/unknown", FALSE },
        { { L"-unknown", L"drawing.tdw" }, CCommandLineInfo::FileOpen, L"drawing.tdw", FALSE },
    };
    // The real arguments are kept, since the loop points the globals at vectors that die at the
    // end of each round.
    wchar_t **saved = __wargv;
    const int savedCount = __argc;
    for (const Case &c : cases) {
        std::vector<wchar_t *> argv { const_cast<wchar_t *>(L"testdraw") };
        for (const wchar_t *arg : c.args)
            argv.push_back(const_cast<wchar_t *>(arg));
        // The list ends with a null that the count leaves out: the name, "/p" and a file make 4
        // entries and an __argc of 3.
        argv.push_back(nullptr);
        __argc = static_cast<int>(argv.size() - 1);
        __wargv = argv.data();
        // A fresh object for each case, so nothing carries over from the one before.
        CCommandLineInfo info;
        theApp.ParseCommandLine(info);
        EXPECT_EQ(static_cast<int>(info.m_nShellCommand), c.command);
        EXPECT_EQ(info.m_strFileName, CString(c.file));
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    }
    __wargv = saved;
    __argc = savedCount;
}

TEST_F(TestDraw, ProfileSettingsKeepTheirValuesAndTypes)
{
    // A missing entry gives the caller's default.
    EXPECT_EQ(theApp.GetProfileInt(L"Settings", L"Missing", 17), 17u);
    EXPECT_TRUE(theApp.WriteProfileInt(L"Settings", L"Zoom", 150));
    EXPECT_EQ(theApp.GetProfileInt(L"Settings", L"Zoom", 0), 150u);
    EXPECT_TRUE(theApp.WriteProfileString(L"Settings", L"Folder", L"/tmp/drawings"));
    EXPECT_EQ(theApp.GetProfileString(L"Settings", L"Folder"), CString(L"/tmp/drawings"));
    // A string is not read as a number.
    EXPECT_EQ(theApp.GetProfileInt(L"Settings", L"Folder", 3), 3u);
    // The zero in the middle shows that the length is kept and that the data is not treated as
    // text.
    BYTE data[] = { 1, 0, 255, 7 };
    EXPECT_TRUE(theApp.WriteProfileBinary(L"Settings", L"Blob", data, 4));
    LPBYTE read = nullptr;
    UINT size = 0;
    ASSERT_TRUE(theApp.GetProfileBinary(L"Settings", L"Blob", &read, &size));
    EXPECT_EQ(std::vector<BYTE>(read, read + size), std::vector<BYTE>(data, data + 4));
    // The buffer was allocated for the caller, who frees it with delete[].
    delete[] read;
    // A null value removes the entry, so reading it gives the default again.
    EXPECT_TRUE(theApp.WriteProfileString(L"Settings", L"Folder", nullptr));
    EXPECT_EQ(theApp.GetProfileString(L"Settings", L"Folder", L"none"), CString(L"none"));
    // A null entry name removes the whole section; Zoom was 150 and now falls back to 9.
    EXPECT_TRUE(theApp.WriteProfileString(L"Settings", nullptr, nullptr));
    EXPECT_EQ(theApp.GetProfileInt(L"Settings", L"Zoom", 9), 9u);

    // The recent-file list goes to the profile and comes back.
    theApp.AddToRecentFileList(L"/tmp/b.tdw");
    theApp.AddToRecentFileList(L"/tmp/a.tdw");
    // Adding a known file moves it to the front instead of listing it twice: b, then a b, then b
    // a.
    theApp.AddToRecentFileList(L"/tmp/b.tdw");
    theApp.m_pRecentFileList->WriteList();
    // A separate list that reads the same profile entries, so its contents must come from what was
    // written and not from memory.
    CRecentFileList copy(0, L"Recent File List", L"File%d", 4);
    copy.ReadList();
    EXPECT_EQ(copy[0], CString(L"/tmp/b.tdw"));
    EXPECT_EQ(copy[1], CString(L"/tmp/a.tdw"));
}

TEST_F(TestDraw, MainWindowPictureShowsFrameBarsAndTwoDocumentWindows)
{
    // A second window on the document, both tiled.
    Command(ID_WINDOW_NEW);
    Pump();
    Command(ID_WINDOW_TILE_HORZ);
    Frame()->SetMessageText(L"Ready");
    // One idle pass brings the tool bar's states up to date before the picture is taken.
    theApp.OnIdle(0);
    Pump();
    HWND hClient = Frame()->m_hWndMDIClient;
    int children = 0;
    for (HWND h = ::GetWindow(hClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        ++children;
    // Expects the start-up drawing's window to be the only one before the test; the new one makes
    // two.
    EXPECT_EQ(children, 2);
    CString title;
    Child()->GetWindowText(title);
    // With two windows on one document the titles get a colon and a number. Nine characters reach
    // just past the colon.
    EXPECT_EQ(title.Left(9), CString(L"Drawing1:"));

    const std::filesystem::path file = std::filesystem::path(VN_TEST_OUTPUT) / "testdraw-main-window.png";
    ASSERT_TRUE(VnSaveWindowImage(Frame()->m_hWnd, file.wstring().c_str()));
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    RECT frame;
    Frame()->GetWindowRect(&frame);
    // The picture covers the whole window, frame included, so it must match the window rectangle
    // and not the client area.
    EXPECT_EQ(image.width(), frame.right - frame.left);
    EXPECT_EQ(image.height(), frame.bottom - frame.top);
    // The tool bar lies under the menu bar, its buttons showing their states.
    int barTop = -1, menuBottom = -1;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *bar = qobject_cast<QToolBar *>(widget); bar && bar->isVisible())
            barTop = bar->geometry().top();
        if (auto *menu = qobject_cast<QMenuBar *>(widget); menu && menu->isVisible())
            menuBottom = menu->geometry().bottom();
    }
    // Qt's bottom is the last row inside a rectangle, so the next row is one more.
    EXPECT_EQ(barTop, menuBottom + 1);
    // The views' red shapes are in the picture.
    int red = 0;
    // Each second row and column is sampled, a quarter of the pixels. A fully visible shape of 80
    // by 50 gives about 1000 hits, so 100 leaves room for partly covered views.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) == qRgb(0xD0, 0x30, 0x30))
                ++red;
    EXPECT_GT(red, 100);
}

TEST_F(TestDraw, StatusBarIndicatorsShowTheirWholeText)
{
    CStatusBar &bar = Frame()->m_wndStatusBar;
    QWidget *widget = nullptr;
    for (QWidget *candidate : QApplication::allWidgets())
        if (candidate->property("vn_hwnd").toULongLong() == reinterpret_cast<quintptr>(bar.m_hWnd))
            widget = candidate;
    ASSERT_TRUE(widget);
    const UINT indicators[] = { ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };
    // Shown whatever the keys' states.
    for (const UINT id : indicators)
        bar.SetPaneStyle(bar.CommandToIndex(id), SBPS_NORMAL);
    const std::filesystem::path file = std::filesystem::path(VN_TEST_OUTPUT) / "testdraw-status-bar.png";
    ASSERT_TRUE(VnSaveWindowImage(bar.m_hWnd, file.wstring().c_str()));
    const QImage shown(QString::fromStdString(file.string()));
    ASSERT_FALSE(shown.isNull());

    // The text's dark pixels in a part of an image.
    auto ink = [](const QImage &image, const QRect &part) {
        int dark = 0;
        for (int y = std::max(0, part.top()); y <= std::min(part.bottom(), image.height() - 1); ++y)
            for (int x = std::max(0, part.left()); x <= std::min(part.right(), image.width() - 1); ++x)
                dark += qGray(image.pixel(x, y)) < 96;
        return dark;
    };
    for (const UINT id : indicators) {
        // Pane functions take an index, so the id is translated first.
        const int index = bar.CommandToIndex(id);
        const CString text = bar.GetPaneText(index);
        const QString qtext = QString::fromWCharArray(text.GetString(), text.GetLength());
        // Names the indicator in a failure message, since the same checks run for all three.
        SCOPED_TRACE(qtext.toStdString());
        CRect rect;
        bar.GetItemRect(index, &rect);
        // The same text drawn whole in the bar's font, placed as in a pane.
        QImage whole(200, rect.Height(), QImage::Format_RGB32);
        // White under black text, so that the dark pixels counted are text alone.
        whole.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&whole);
            painter.setFont(widget->font());
            painter.setPen(Qt::black);
            painter.drawText(QRect(4, 0, 190, rect.Height()), Qt::AlignVCenter | Qt::AlignLeft, qtext);
        }
        const int expected = ink(whole, whole.rect());
        // An empty reference would let the comparison below pass without any text in the pane.
        // That comparison allows two pixels of difference and leaves out the pane's outermost
        // lines.
        ASSERT_GT(expected, 0);
        // Inside the pane's bevel lines, all of it.
        EXPECT_GE(ink(shown, QRect(rect.left + 1, rect.top + 1, rect.Width() - 2, rect.Height() - 2)), expected - 2);
    }
}

TEST_F(TestDraw, HelpSaysThatNoHelpIsInstalled)
{
    theApp.WinHelp(0);
    // Asserted, because the next line reads the first entry.
    ASSERT_EQ(g_boxTexts.size(), 1u);
    EXPECT_NE(g_boxTexts[0].find(L"No help is installed"), std::wstring::npos);
    // Quitting help has nothing to close and nothing to say.
    theApp.WinHelp(0, 0x0002);
    // Still one, the box from the first call.
    EXPECT_EQ(g_boxTexts.size(), 1u);
}

TEST_F(TestDraw, PreviewModeTakesTheMenuBarsAndPaneAndGivesThemBack)
{
    CMainFrame *frame = Frame();
    CToolBar &tools = frame->m_wndToolBar;
    const HMENU menu = ::GetMenu(frame->m_hWnd);
    const HACCEL accelerators = frame->m_hAccelTable;
    // The checks after the preview mean something only if the menu and the bar were there before
    // it.
    ASSERT_TRUE(menu && tools.IsWindowVisible());
    // Carries what was hidden from the first call to the second, so both must get the same object.
    CPrintPreviewState state;
    frame->OnSetPreviewMode(TRUE, &state);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
    EXPECT_EQ(frame->m_hAccelTable, nullptr);
    EXPECT_FALSE(tools.IsWindowVisible());
    // The status bar is the one that stays in preview.
    EXPECT_TRUE(frame->m_wndStatusBar.IsWindowVisible());
    EXPECT_FALSE(::IsWindowVisible(frame->m_hWndMDIClient));
    frame->OnSetPreviewMode(FALSE, &state);
    // The very same handles must return, not merely a menu and a table of the same kind.
    EXPECT_EQ(::GetMenu(frame->m_hWnd), menu);
    EXPECT_EQ(frame->m_hAccelTable, accelerators);
    EXPECT_TRUE(tools.IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(frame->m_hWndMDIClient));

    // A bar hidden before the preview stays hidden after it.
    frame->ShowControlBar(&tools, FALSE, FALSE);
    // A new state, so nothing remembered from the first round decides what is shown now.
    CPrintPreviewState again;
    frame->OnSetPreviewMode(TRUE, &again);
    frame->OnSetPreviewMode(FALSE, &again);
    EXPECT_FALSE(tools.IsWindowVisible());
    // Shown again for the tests that follow.
    frame->ShowControlBar(&tools, TRUE, FALSE);
}

TEST_F(TestDraw, RegisteredMessagesReachTheirHandlers)
{
    // Registered names ignore case, so this gives the number the frame registered as
    // "TestDraw.Ping", and OnPing answers 99.
    EXPECT_EQ(Frame()->SendMessage(::RegisterWindowMessageW(L"testdraw.ping")), 99);
    // The frame has no entry for this name, so the default handling returns 0.
    EXPECT_EQ(Frame()->SendMessage(::RegisterWindowMessageW(L"TestDraw.Other")), 0);
}

} // namespace

// A pane of the splitter test.
class CPaneView : public CView {
    // The splitter creates its panes from the runtime class, so the class must support dynamic
    // creation.
    DECLARE_DYNCREATE(CPaneView)
protected:
    // CView leaves OnDraw pure, so even a pane that shows nothing has to define it.
    void OnDraw(CDC *) override {}
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

namespace {

TEST_F(TestDraw, SplitterLaysOutItsPanesAndMovesItsBarWithTheMouse)
{
    // Made with new and not deleted here: a frame window deletes its object when its window is
    // destroyed.
    auto *pFrame = new CFrameWnd;
    ASSERT_TRUE(pFrame->Create(nullptr, L"Split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    CSplitterWnd split;
    ASSERT_TRUE(split.CreateStatic(pFrame, 1, 2));
    CCreateContext context;
    ASSERT_TRUE(split.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(120, 0), &context));
    // The width of 0 does not matter, as the last column takes what is left.
    ASSERT_TRUE(split.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(0, 0), &context));
    // The panes get their places only when the layout is calculated.
    pFrame->RecalcLayout();
    auto paneRect = [&](int col) {
        CRect rect;
        split.GetPane(0, col)->GetWindowRect(&rect);
        split.ScreenToClient(&rect);
        return rect;
    };
    EXPECT_EQ(paneRect(0).Width(), 120);
    // The first pane takes 0 to 119 and the bar with its gaps 7 more, so the second starts at 127.
    EXPECT_EQ(paneRect(1).left, 127);
    EXPECT_EQ(paneRect(1).right, 400);
    // The frame finds the first pane as its view pane.
    EXPECT_EQ(pFrame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE), split.GetPane(0, 0));
    // 123 lies between the panes, on the bar. Dragging to 173 moves it by 50, so the first pane
    // grows from 120 to 170.
    split.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(123, 20));
    split.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(173, 20));
    split.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(173, 20));
    EXPECT_EQ(paneRect(0).Width(), 170);
    // Letting go of the button must release the mouse capture taken for the drag.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    int cx = 0, cxMin = 0;
    split.GetColumnInfo(1, cx, cxMin);
    // The second column now starts at 170 + 7 = 177, which leaves 223 of the 400.
    EXPECT_EQ(cx, 400 - 177);
    split.SetActivePane(0, 1);
    EXPECT_EQ(pFrame->GetActiveView(), split.GetPane(0, 1));
    // Destroys the splitter and its panes as children too, while the local splitter object still
    // exists.
    pFrame->DestroyWindow();
}

} // namespace

