// The application object started in the test process: start-up, the command
// line, idle tasks, preferences reaching documents and views, the document's
// command stack, titles and hints, and the user's file types.
#include "AppTestSupport.h"

#include "browser/VNTemplate.h"
#include "model/document/DocHint.h"
#include "model/settings/Preferences.h"
#include "app/IdleHelper.h"
#include "dialogs/controls/IdleDrawingSwatchCell.h"
#include "app/IdleTasks.h"
#include "model/settings/PreferenceChange.h"
#include "app/ShellFileTypes.h"
#include "app/VectrineApp.h"
#include "app/VectrineCli.h"
#include "model/document/VectrineDoc.h"
#include "app/recent/History.h"
#include "dialogs/AboutDlg.h"

#include <winuser_monitor.h>
#include "dialogs/SplashWnd.h"
#include "model/tables/gallery/AppLineStyleTable.h"
#include "app/MainFrame.h"
#include "view/VectrineView.h"
#include "tools/BaseMt.h"

#include <Vectrine/MainFrameRes.h>
#include <Vectrine/resource.h>

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/Cmd.h>
#include <Common/CmdStack.h>
#include <Common/RecordExceptionInfo.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <memory>
#include <vector>

// MFC expects one application object that lives as long as the process. SetUpTestSuite starts it
// once and the tests share it, so whatever a test changes in it stays changed unless that test or
// SetUp puts it back.
CVectrineApp theApp;

namespace {

// Created before the application starts and removed after the last test. Tests that need files of
// their own put them under its root.
PrivateWorld g_world;
// Texts of the message boxes in the order they came up. SetUp empties it, so a test counts only
// its own boxes.
std::vector<std::wstring> g_boxes;
// The answer given to each box. A test may change it without putting it back, since SetUp returns
// it to IDOK.
int g_boxAnswer = IDOK;

// What start-up left, noted before any test can change it, so that each test
// holds whatever ran before it.
struct StartUpState {
    // The defaults are the opposite of what the tests expect: authoring, modified and
    // recentFileList start true, the counts at 0. A field that NoteStartUp did not reach therefore
    // fails its check instead of passing by chance.
    bool splash = false;
    bool frameVisible = false;
    bool started = false;
    bool authoring = true;
    size_t documents = 0;
    CString title;
    bool modified = true;
    int origin = -1;
    unsigned fileVersion = 0;
    int undoLevels = 0;
    size_t views = 0;
    bool documentActive = false;
    bool viewActive = false;
    bool recentFileList = true;
};
StartUpState g_startUp;

// Takes the place of the real message box, so that no test waits for a user. A null text is noted
// as an empty string, because a std::wstring cannot be built from a null pointer.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return g_boxAnswer;
}

} // namespace

class VectrineApp : public ::testing::Test {
protected:
    // The order counts. The world with its machine registry has to be there before start-up reads
    // settings from it, and the hook has to be set before start-up can show a box. NoteStartUp
    // comes last but still ahead of the first SetUp, which pumps messages and closes windows.
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
        NoteStartUp();
    }

    static void TearDownTestSuite() { g_world.Remove(); }

    // Each test starts with one document in one window.
    void SetUp() override
    {
        // Messages left over from the previous test are handled before the boxes are cleared, so
        // that a box they raise is not counted for this test.
        PumpMessages(theApp);
        g_boxes.clear();
        g_boxAnswer = IDOK;
        // A test may have closed the last document; without a new one, front() below would be
        // called on an empty vector.
        if (Documents().empty())
            Command(ID_FILE_NEW);
        KeepOneDocument();
        // Closing a frame takes its view out of the document, so the loop works on a copied list
        // and not on the document's own positions. View 0 stays; of three windows, 1 and 2 are
        // closed.
        std::vector<CVectrineView*> views = Views(Documents().front());
        for (size_t i = 1; i < views.size(); ++i)
            views[i]->GetParentFrame()->SendMessage(WM_CLOSE);
        PumpMessages(theApp);
    }

    // Application fields are noted first. If there is no document, the early return leaves the
    // document fields at their failing defaults.
    static void NoteStartUp()
    {
        StartUpState& s = g_startUp;
        s.splash = CSplashWnd::IsSplashShowing();
        s.frameVisible = Frame() && Frame()->IsWindowVisible();
        s.started = theApp.IsStarted();
        s.authoring = theApp.IsAuthoringMode();
        s.recentFileList = theApp.m_pRecentFileList != nullptr;
        const std::vector<CVectrineDoc*> documents = Documents();
        s.documents = documents.size();
        if (documents.empty())
            return;
        CVectrineDoc* pDoc = documents.front();
        s.title = pDoc->GetTitle();
        s.modified = pDoc->IsModified();
        s.origin = pDoc->GetOrigin();
        s.fileVersion = pDoc->GetFileVersion();
        s.undoLevels = pDoc->GetCmdStack().GetStackSize();
        const std::vector<CVectrineView*> views = Views(pDoc);
        s.views = views.size();
        s.documentActive = pDoc == GetActiveDoc();
        // front() may only be called once the vector is known to hold a view.
        s.viewActive = !views.empty() && views.front() == GetActiveVectrineView();
    }

    // Null when there is no main window or it is of another class; NoteStartUp tests for that,
    // while Command relies on a frame being there.
    static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd); }

    // Collects the documents in the template's order; tests take front() as the oldest and back()
    // as the newest. GetNextDoc moves the position on and makes it null after the last document,
    // which ends the loop. A document of another class would give a null entry.
    static std::vector<CVectrineDoc*> Documents()
    {
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    // Gives a copy of the list as it stands now. After a window has been closed or opened the copy
    // is out of date and may hold pointers to destroyed views, so ask again.
    static std::vector<CVectrineView*> Views(CDocument* pDoc)
    {
        std::vector<CVectrineView*> views;
        for (POSITION pos = pDoc->GetFirstViewPosition(); pos;)
            views.push_back(dynamic_cast<CVectrineView*>(pDoc->GetNextView(pos)));
        return views;
    }

    // SendMessage returns once the frame has handled the command; pumping then deals with whatever
    // the command posted, so the caller sees the finished state.
    static void Command(UINT id)
    {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        PumpMessages(theApp);
    }

    // Closes every document but the first.
    static void KeepOneDocument()
    {
        // A copy again, since each OnCloseDocument removes a document from the list that
        // Documents() walks. The loop starts at 1, so the oldest document survives.
        std::vector<CVectrineDoc*> documents = Documents();
        for (size_t i = 1; i < documents.size(); ++i)
            documents[i]->OnCloseDocument();
        PumpMessages(theApp);
    }
};

namespace {

// A command that adds to a number, undoably.
class CCountCmd : public QCCmd
{
public:
    // Holds a reference, not a copy: the number must outlive the command, and with it the
    // document's history. A test that counts in a local variable has to clear the command stack
    // before it returns.
    explicit CCountCmd(int& value) : m_value(value) {}
    bool CanUndo() const override { return true; }
    void BaseDo(CObject*) override { ++m_value; }
    void Undo() override { --m_value; }
    void Redo() override { ++m_value; }
    // The clone counts in the same variable as the original.
    QCCmd* Clone() const override { return new CCountCmd(m_value); }

private:
    int& m_value;
};

// A task that notes its runs and may ask to be deleted.
class CCountingWorker : public CIdleWorker
{
public:
    // The counters belong to the caller, because the queue may delete the worker and only counters
    // outside it can still be read afterwards.
    CCountingWorker(int& runs, int& deletions, bool deleteWhenDone, std::function<void()> work = {})
        : m_runs(runs), m_deletions(deletions), m_delete(deleteWhenDone), m_work(std::move(work))
    {
    }
    // Counts each destruction, whether the queue or the owner brought it about.
    ~CCountingWorker() override { ++m_deletions; }
    void DoIdleWork() override
    {
        ++m_runs;
        // Calling an empty std::function throws, and a worker made without work holds an empty
        // one.
        if (m_work)
            m_work();
    }
    bool DeleteWhenDone() override { return m_delete; }

private:
    int& m_runs;
    int& m_deletions;
    bool m_delete;
    std::function<void()> m_work;
};

} // namespace

// Checks the notes taken right after start-up and not the live application, which earlier tests
// may have changed.
TEST_F(VectrineApp, StartUpShowsTheMainFrameWithOneEmptyDrawing)
{
    const StartUpState& s = g_startUp;
    EXPECT_TRUE(s.frameVisible);
    EXPECT_TRUE(s.started);
    EXPECT_FALSE(s.authoring);
    // Ends the test here if there was no document, since the fields below would then hold only
    // their defaults.
    ASSERT_EQ(s.documents, 1u);
    EXPECT_TRUE(s.documentActive);
    EXPECT_EQ(s.title, CString(L"Drawing1"));
    EXPECT_FALSE(s.modified);
    EXPECT_EQ(s.origin, CVectrineDoc::OriginNative);
    EXPECT_EQ(s.fileVersion, 25u);
    // The document's command stack takes the undo levels of the preferences.
    EXPECT_EQ(s.undoLevels, 8);
    EXPECT_EQ(s.views, 1u);
    EXPECT_TRUE(s.viewActive);
}

TEST_F(VectrineApp, SettingsComeFromTheMachineRegistryAndItsUserDefaults)
{
    // The installation folder of the machine registry.
    EXPECT_EQ(QCAppUserFile::Instance().GetInstallFolder(), CString(L"C:\\opt\\Quarn Test\\Vectrine"));
    // The machine asked for a reset: the user's settings now carry its
    // defaults and its stamp.
    QCRegistry& user = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    EXPECT_EQ(user.GetInt(L"Install", L"Reset User Registry", 0), 3);
    // The fallback of -1 differs from the expected 0, so a 0 proves that the value is really
    // stored. In the same way, the 3 above cannot come from its fallback of 0.
    EXPECT_EQ(user.GetInt(L"Preferences", L"Recent Files On Menu", -1), 0);
    // MFC builds the path of the user's settings from these two names, giving
    // Software\Quarn\Vectrine\8.0.
    EXPECT_EQ(CString(theApp.m_pszRegistryKey), CString(L"Quarn\\Vectrine"));
    EXPECT_EQ(CString(theApp.m_pszProfileName), CString(L"8.0"));
}

TEST_F(VectrineApp, RecentFilesOnMenuZeroMakesNoRecentFileList)
{
    // The defaults set "Recent Files On Menu" to 0.
    EXPECT_FALSE(g_startUp.recentFileList);
    // LoadStdProfileSettings leaves an existing list alone, so the list has to be deleted and its
    // pointer set to null before a call can show what it creates.
    delete theApp.m_pRecentFileList;
    theApp.m_pRecentFileList = nullptr;
    theApp.LoadStdProfileSettings(0);
    EXPECT_EQ(theApp.m_pRecentFileList, nullptr);
    theApp.LoadStdProfileSettings(4);
    ASSERT_NE(theApp.m_pRecentFileList, nullptr);
    EXPECT_EQ(theApp.m_pRecentFileList->GetSize(), 4);
    // A list that exists stays as it is.
    CRecentFileList* pList = theApp.m_pRecentFileList;
    theApp.LoadStdProfileSettings(6);
    EXPECT_EQ(theApp.m_pRecentFileList, pList);
    EXPECT_EQ(pList->GetSize(), 4);
    // Goes back to having no list, as start-up left it, so later tests do not find the one of four
    // entries made here.
    delete theApp.m_pRecentFileList;
    theApp.m_pRecentFileList = nullptr;
}

// Picks the first entry of the recent file menu when its file does not exist. Both items of that
// file must leave the list, in memory and in the registry, while the other file stays.
TEST_F(VectrineApp, RecentFileEntryThatNoLongerOpensLeavesTheList)
{
    delete theApp.m_pRecentFileList;
    theApp.m_pRecentFileList = nullptr;
    theApp.LoadStdProfileSettings(4);
    auto* pHistory = dynamic_cast<CHistory*>(theApp.m_pRecentFileList);
    ASSERT_NE(pHistory, nullptr);
    pHistory->Clear();
    const CString kept((g_world.root / "kept.vnd").string().c_str());
    const CString gone((g_world.root / "gone.vnd").string().c_str());
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const FILETIME midnight = CHistory::GetStartOfToday();
    // A FILETIME counts in steps of 100 nanoseconds, 10,000,000 to the second, so a day is
    // 864,000,000,000 steps.
    const ULONGLONG day = 24ULL * 3600 * 10000000;
    // The two halves are joined into one 64-bit number so that the subtraction can borrow from the
    // high half. The result lies 24 hours before today's midnight, and is split into halves again
    // for the call below.
    const ULONGLONG yesterday = ((ULONGLONG(midnight.dwHighDateTime) << 32) | midnight.dwLowDateTime) - day;
    // The missing file was also used yesterday: it has two items.
    pHistory->AddWithTime(gone, FILETIME { DWORD(yesterday), DWORD(yesterday >> 32) });
    pHistory->AddWithTime(kept, now);
    // Added last, which puts the missing file at the top of the list, where ID_FILE_MRU_FILE1
    // finds it.
    pHistory->AddWithTime(gone, now);
    pHistory->WriteList();

    Command(ID_FILE_MRU_FILE1);
    EXPECT_EQ(pHistory->FindByName(gone), -1);
    EXPECT_EQ(pHistory->FindByName(kept), 0);
    // A second list reads the same registry section, so the count shows what was written and not
    // merely what the first list holds in memory. The three items added above have become one.
    CHistory reread(0, L"Recent File List", L"File%d", 4);
    reread.ReadList();
    EXPECT_EQ(reread.GetCount(), 1);
    delete theApp.m_pRecentFileList;
    theApp.m_pRecentFileList = nullptr;
}

TEST_F(VectrineApp, MessagesAreTheProgramsStringResources)
{
    struct Case {
        UINT id;
        const wchar_t* text;
    };
    const Case cases[] = {
        { 100, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version." },
        { 224, L"Windows is trying to close Vectrine, but cannot because a dialog is open. Please close the dialog and try again." },
        { 389, L"Missing" },
        { 1045, L"Rollover States and Layers" },
        { 1763, L"Synchronize Defaults" },
        { 1965, L"There was an error running the update file %s" },
        { 5150, L"WebSites" },
        { 5153, L"RadioHint" },
        { 5155, L"URL" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadVersionString(c.id), CString(c.text)) << c.id;
    EXPECT_EQ(LoadVersionString(IDS_WEBSITE_HINT).Left(4), CString(L"Hint"));
    CString strings;
    ASSERT_TRUE(strings.LoadString(128));
    CString first;
    // The string holds several parts separated by newlines; index 0 takes the text before the
    // first newline.
    AfxExtractSubString(first, strings, 0);
    EXPECT_EQ(first, CString(L"Vectrine"));
    CString extension;
    EXPECT_TRUE(theApp.GetDocTemplate()->GetDocString(extension, CDocTemplate::filterExt));
    EXPECT_EQ(extension, CString(L".vnd"));
}

// Feeds each case through CVectrineCli as the framework would and compares three results: the
// authoring mode, the shell command and the file name.
TEST_F(VectrineApp, CommandLineWizardFlagNeedsItsExactSpelling)
{
    struct Case {
        std::vector<const wchar_t*> arguments;  // as the framework splits them: text and flag
        bool authoring;
        decltype(CCommandLineInfo::m_nShellCommand) command;
        const wchar_t* file;
    };
    using Info = CCommandLineInfo;
    // Case counts, and so does the whole word: "-WizardAuthoring" is accepted because it begins
    // with "Wizard", but "-WIZARD" and "-Wizar" are not. Those two are still taken as switches, so
    // they leave no file name behind and the command stays FileNew.
    const Case cases[] = {
        { { L"/Wizard" }, true, Info::FileNew, L"" },
        { { L"-WizardAuthoring" }, true, Info::FileNew, L"" },
        { { L"-WIZARD" }, false, Info::FileNew, L"" },
        { { L"-Wizar" }, false, Info::FileNew, L"" },
        { { L"picture.vnd", L"/Wizard" }, true, Info::FileOpen, L"picture.vnd" },
        { { L"/Wizard", L"picture.vnd" }, true, Info::FileOpen, L"picture.vnd" },
        { { L"/Embedding", L"-Wizard" }, true, Info::FileNew, L"" },
        { { L"Wizard" }, false, Info::FileOpen, L"Wizard" },
        { { L"/home/me/picture.vnd" }, false, Info::FileOpen, L"/home/me/picture.vnd" },
        { { L"/Wizard", L"/tmp/picture.vnd" }, true, Info::FileOpen, L"/tmp/picture.vnd" },
        { { L"/wizard" }, false, Info::FileOpen, L"/wizard" },
    };
    for (const Case& c : cases) {
        CVectrineCli cli;
        for (size_t i = 0; i < c.arguments.size(); ++i) {
            const wchar_t* argument = c.arguments[i];
            // A leading slash does not make a switch by itself, because a path starts with one
            // too. "/home/me/picture.vnd" and "/wizard" are no switches here, so they reach
            // ParseParam whole and become the file to open; "/Wizard" is one and arrives without
            // its slash.
            const bool flag = cli.IsSwitch(argument);
            // The third argument marks the last parameter. On it the framework settles the shell
            // command, turning FileNew into FileOpen if a file name was given, so it must be true
            // exactly once, at the end.
            cli.ParseParam(flag ? argument + 1 : argument, flag, i + 1 == c.arguments.size());
        }
        // Joins at most two arguments; a case with three would need a longer label.
        const std::wstring label = c.arguments.size() == 1 ? c.arguments[0] : std::wstring(c.arguments[0]) + L" " + c.arguments[1];
        EXPECT_EQ(cli.m_bAuthoringMode, c.authoring) << VnWideToUtf8(label.c_str());
        EXPECT_EQ(cli.m_nShellCommand, c.command) << VnWideToUtf8(label.c_str());
        EXPECT_EQ(cli.m_strFileName, CString(c.file)) << VnWideToUtf8(label.c_str());
    }
    // "/Embedding" still reaches the framework beside the authoring switch.
    CVectrineCli cli;
    cli.ParseParam(L"Embedding", TRUE, FALSE);
    cli.ParseParam(L"Wizard", TRUE, TRUE);
    EXPECT_TRUE(cli.m_bRunEmbedded);
}

// Drives the queue with a clock of its own, so the test neither sleeps nor depends on the speed of
// the machine. Passes of four tasks show that a pass goes on after 90 ms and stops after 120 ms.
TEST_F(VectrineApp, IdleTasksRunForAtMostTheBudgetOfOnePass)
{
    // Ten tasks of 30 ms each on a clock that only they move: four a pass.
    DWORD now = 5000;
    int runs = 0;
    int deletions = 0;
    // Holds bare pointers. The workers made here ask to be deleted, so the passes that run them
    // also free them.
    CIdleTaskQueue queue;
    for (int i = 0; i < 10; ++i)
        queue.push_back(new CCountingWorker(runs, deletions, true, [&now] { now += 30; }));
    const auto clock = [&now] { return now; };
    std::vector<int> perPass;
    bool more = true;
    // RunIdleTasks returns true while tasks are left, and its false after the tenth ends the loop.
    while (more) {
        const int before = runs;
        more = RunIdleTasks(queue, clock);
        // The difference gives the tasks of this pass alone: runs goes 0, 4, 8, 10, which makes 4,
        // 4 and 2.
        perPass.push_back(runs - before);
    }
    EXPECT_EQ(perPass, (std::vector<int> { 4, 4, 2 }));
    EXPECT_EQ(deletions, 10);

    // One task longer than the budget still runs whole, alone in its pass.
    runs = deletions = 0;
    queue.push_back(new CCountingWorker(runs, deletions, true, [&now] { now += 250; }));
    queue.push_back(new CCountingWorker(runs, deletions, true));
    // The first task moves the clock by 250 ms, past the budget, so the second has to wait. True
    // says that it is still queued.
    EXPECT_TRUE(RunIdleTasks(queue, clock));
    EXPECT_EQ(runs, 1);
    // The tick count wrapping around does not end a pass early.
    now = 0xFFFFFFF0u;
    // The queue now holds the task left waiting and this one. This one moves the clock from
    // 0xFFFFFFF0 to 4, and the unsigned difference is still 20. A plain comparison of the two
    // times would see the clock run backwards.
    queue.push_back(new CCountingWorker(runs, deletions, true, [&now] { now += 20; }));
    EXPECT_FALSE(RunIdleTasks(queue, clock));
    // One run from the pass before and two from this one; each of the three workers was deleted
    // after its run.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(deletions, 3);
}

// A swatch cell that counts the pictures it makes.
class CCountingSwatchCell : public CIdleDrawingSwatchCell
{
public:
    CCountingSwatchCell(QUISwatchWnd* pSwatch, int& made) : CIdleDrawingSwatchCell(pSwatch), m_made(made) {}

protected:
    // The count is above zero after the increment, so the cell is told that its picture was made.
    bool DrawPicture(CDC&, const CRect&) override { return ++m_made > 0; }

private:
    int& m_made;
};

TEST_F(VectrineApp, SwatchCellsDrawInTheApplicationsIdleTime)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    QUISwatchWnd swatch;
    ASSERT_TRUE(swatch.Create(&parent, CRect(0, 0, 100, 100), {}, 1));
    int made = 0;
    auto* pCell = new CCountingSwatchCell(&swatch, made);
    swatch.AddCell(pCell);
    // Compared with a count taken beforehand, because the application's queue may already hold
    // tasks of other windows.
    const size_t before = theApp.GetIdleTasks().size();
    CClientDC dc(&swatch);
    // Painting a cell without a picture only queues a task for it: made stays 0 until the idle
    // passes below.
    pCell->Paint(dc, CRect(0, 0, 16, 16));
    EXPECT_EQ(theApp.GetIdleTasks().size(), before + 1);
    EXPECT_EQ(made, 0);
    // Starts at 1 because the pass numbered 0 is left to the framework and runs no queued tasks.
    // The loop goes on until OnIdle has nothing more to do.
    while (theApp.OnIdle(1)) {
    }
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(pCell->HasPicture());
    parent.DestroyWindow();
}

TEST_F(VectrineApp, OnIdleRunsQueuedTasksAfterTheFrameworksIdleWork)
{
    int runs = 0;
    int deletions = 0;
    // Asks not to be deleted, so the queue drops it after its run without freeing it, and the test
    // has to.
    auto* kept = new CCountingWorker(runs, deletions, false);
    theApp.AddIdleTask(new CCountingWorker(runs, deletions, true));
    theApp.AddIdleTask(kept);
    // The first pass of an idle spell is the framework's own.
    EXPECT_TRUE(theApp.OnIdle(0));
    EXPECT_EQ(runs, 0);
    // False, because both tasks fit into one pass and the queue is empty afterwards.
    EXPECT_FALSE(theApp.OnIdle(1));
    EXPECT_EQ(runs, 2);
    // A task that is not to be deleted stays its owner's.
    EXPECT_EQ(deletions, 1);
    delete kept;

    // A helper whose worker went away runs as nothing and is deleted.
    int helperRuns = 0;
    int helperDeletions = 0;
    auto owner = std::make_unique<CCountingWorker>(helperRuns, helperDeletions, false);
    // The helper gets a bare pointer while owner keeps the worker. Detach has to come before
    // owner.reset(), so that the helper still waiting in the queue does not call a destroyed
    // worker.
    auto* helper = new CIdleHelper(owner.get());
    theApp.AddIdleTask(helper);
    helper->Detach();
    owner.reset();
    EXPECT_FALSE(theApp.OnIdle(1));
    EXPECT_EQ(helperRuns, 0);
    EXPECT_TRUE(theApp.GetIdleTasks().empty());

    // Clearing deletes only what asks to be deleted, and runs nothing.
    runs = deletions = 0;
    // This worker lives on the stack, so deleting it through the queue would be an error. The one
    // deletion counted below is that of its neighbour.
    CCountingWorker stays(runs, deletions, false);
    CIdleTaskQueue queue { new CCountingWorker(runs, deletions, true), &stays };
    ClearIdleTasks(queue);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(deletions, 1);
}

TEST_F(VectrineApp, PreferenceChangeReachesEveryDocumentAndView)
{
    // Two documents, the first with a second window.
    Command(ID_FILE_NEW);
    // The new-window command works on the active window. Creating the second document made that
    // one active, so the first document's frame is activated before the command is sent.
    CVectrineDoc* pFirst = Documents().front();
    Frame()->MDIActivate(Views(pFirst)[0]->GetParentFrame());
    PumpMessages(theApp);
    Command(ID_WINDOW_NEW);
    const std::vector<CVectrineDoc*> documents = Documents();
    // Fixes the shape of the test, two windows and one, before the entries are used by index.
    ASSERT_EQ(documents.size(), 2u);
    ASSERT_EQ(Views(documents[0]).size(), 2u);
    ASSERT_EQ(Views(documents[1]).size(), 1u);

    // Fields that are not named keep their defaults, which mean no change. The undo levels go to
    // each document's command stack, the others to the settings of each view.
    theApp.ApplyPreferenceChange(
        { .snapping = 2, .rulers = false, .grid = true, .undoLevels = 3, .guides = 4, .pageHints = false, .redraw = true });
    for (CVectrineDoc* pDoc : documents) {
        EXPECT_EQ(pDoc->GetCmdStack().GetStackSize(), 3);
        for (CVectrineView* pView : Views(pDoc)) {
            const CVectrineView::Settings& s = pView->GetSettings();
            EXPECT_EQ(s.snapping, 2);
            EXPECT_FALSE(s.rulers);
            EXPECT_TRUE(s.grid);
            EXPECT_TRUE(s.scrollBars);  // not in the change: left as it was
            EXPECT_EQ(s.guides, 4);
            EXPECT_FALSE(s.pageHints);
        }
    }
    // A preference set through the preferences takes the same way.
    CPreferences::View().SetShowRulers(TRUE);
    // The change above had turned the rulers off, so finding them on in each view can only come
    // from setting the preference.
    for (CVectrineDoc* pDoc : documents)
        for (CVectrineView* pView : Views(pDoc))
            EXPECT_TRUE(pView->GetSettings().rulers);
    // All unchanged: nothing moves, the undo levels included.
    theApp.ApplyPreferenceChange({});
    // An empty change must not be read as zeros: the undo levels stay at 3 and the guides at 4.
    for (CVectrineDoc* pDoc : documents) {
        EXPECT_EQ(pDoc->GetCmdStack().GetStackSize(), 3);
        for (CVectrineView* pView : Views(pDoc))
            EXPECT_EQ(pView->GetSettings().guides, 4);
    }
    // Closes the second document again; SetUp of the next test would also close the extra window.
    KeepOneDocument();
}

namespace {

// A tool that starts a drag when asked and counts the escapes it is given.
class CDraggingTool : public CBaseMt
{
public:
    void Drag() { StartDrag(0, CPoint(0, 0)); }
    // Counts first and then hands on to CBaseMt, whose handling ends the drag. Without that call
    // the tool would still be dragging after the message.
    void OnEscape(CVectrineView* pView) override
    {
        ++escapes;
        CBaseMt::OnEscape(pView);
    }
    int escapes { 0 };
};

} // namespace

// When another window takes the mouse, the active view's tool ends its drag
// as Esc would; a tool that is not dragging is left alone.
TEST_F(VectrineApp, CancelModeEndsTheActiveToolsDrag)
{
    CVectrineView* pView = Frame()->GetActiveDrawingView();
    ASSERT_NE(pView, nullptr);
    CBaseMt* pBefore = pView->GetTool();
    CDraggingTool tool;
    pView->SetTool(&tool);
    // Sent while no drag is on, so the tool must not hear an escape; the same message after Drag()
    // must give exactly one.
    Frame()->SendMessage(WM_CANCELMODE);
    EXPECT_EQ(tool.escapes, 0);
    tool.Drag();
    ASSERT_TRUE(tool.IsDragging());
    Frame()->SendMessage(WM_CANCELMODE);
    EXPECT_EQ(tool.escapes, 1);
    EXPECT_FALSE(tool.IsDragging());
    // The tool is a local variable, so the view gets its former tool back before the test returns
    // and does not keep a pointer to a destroyed object.
    pView->SetTool(pBefore);
}

// Follows one number through the command stack. The document counts as modified when its place in
// the history differs from the saved one or when the framework's own flag is set.
TEST_F(VectrineApp, DocumentIsModifiedWhileItsCommandStackDiffersFromTheSavedState)
{
    CVectrineDoc* pDoc = Documents().front();
    const CString title = pDoc->GetTitle();
    int value = 0;
    EXPECT_FALSE(pDoc->IsModified());
    // DoCmd performs the command as well as recording it, so value goes from 0 to 1.
    pDoc->DoCmd(Kernel::CPtr<QCCmd>(new CCountCmd(value)));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(pDoc->GetDisplayTitle(), title + L" *");
    ASSERT_TRUE(pDoc->GetCmdStack().Undo());
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(pDoc->GetDisplayTitle(), title);
    // An already performed command recorded as one step.
    ++value;
    // AddCmd records without performing. The number was raised by hand just before, and stays at
    // 1.
    pDoc->AddCmd(Kernel::CPtr<QCCmd>(new CCountCmd(value)));
    EXPECT_TRUE(pDoc->IsModified());
    // Makes the present place in the history the saved one. Undoing the group further down leads
    // back to this place, not to the empty history.
    pDoc->MarkSaved();
    EXPECT_FALSE(pDoc->IsModified());
    // The framework's flag alone also counts.
    pDoc->SetModifiedFlag(TRUE);
    EXPECT_TRUE(pDoc->IsModified());
    pDoc->SetModifiedFlag(FALSE);
    // Grouped commands undo as one step.
    pDoc->OpenCmdGroup();
    // AddDo performs each command at once, within the open group: value goes from 1 to 3.
    pDoc->GetCmdStack().AddDo(Kernel::CPtr<QCCmd>(new CCountCmd(value)), pDoc);
    pDoc->GetCmdStack().AddDo(Kernel::CPtr<QCCmd>(new CCountCmd(value)), pDoc);
    pDoc->CloseCmdGroup();
    EXPECT_EQ(value, 3);
    // One Undo takes back both commands of the group, from 3 to 1, and so returns to the place
    // marked as saved.
    ASSERT_TRUE(pDoc->GetCmdStack().Undo());
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(pDoc->IsModified());
    // The recorded commands refer to the local value, so they have to go before it does.
    pDoc->ClearCmdStack();
    EXPECT_FALSE(pDoc->GetCmdStack().CanUndo());
}

TEST_F(VectrineApp, DisplayTitleMarksChangesOnceAndNotOnOneCharacterTitles)
{
    CVectrineDoc* pDoc = Documents().front();
    const CString saved = pDoc->GetTitle();
    pDoc->SetModifiedFlag(TRUE);
    // The mark is added only to a title of two or more characters that does not carry it yet. "A"
    // and the empty title stay bare, "AB" becomes "AB *", and "Plan *" does not get a second star.
    const struct {
        const wchar_t* title;
        const wchar_t* shown;
    } cases[] = { { L"A", L"A" }, { L"AB", L"AB *" }, { L"Plan *", L"Plan *" }, { L"", L"" } };
    for (const auto& c : cases) {
        pDoc->SetTitleText(c.title);
        EXPECT_EQ(pDoc->GetDisplayTitle(), CString(c.shown)) << VnWideToUtf8(c.title);
    }
    pDoc->SetModifiedFlag(FALSE);
    pDoc->SetTitleText(L"AB");
    EXPECT_EQ(pDoc->GetDisplayTitle(), CString(L"AB"));
    // The document is shared with the tests that follow, so it gets its title back.
    pDoc->SetTitleText(saved);
}

TEST_F(VectrineApp, HintsReachEveryViewWhateverTheirObject)
{
    CVectrineDoc* pDoc = Documents().front();
    Command(ID_WINDOW_NEW);
    // Fetched after the new window is there, so that the list includes its view.
    const std::vector<CVectrineView*> views = Views(pDoc);
    ASSERT_EQ(views.size(), 2u);
    // A hint object that is not a selection still reaches the views.
    CCmdTarget other;
    pDoc->BroadcastHint(DocHint::EndEdit, &other);
    for (CVectrineView* pView : views)
        EXPECT_EQ(pView->GetLastHint(), static_cast<unsigned>(DocHint::EndEdit));
    // A hint of 0 is sent on like any other, and replaces the EndEdit noted before.
    pDoc->BroadcastHint(0);
    for (CVectrineView* pView : views)
        EXPECT_EQ(pView->GetLastHint(), 0u);
}

namespace {

// A server item of the document that notes the hints it hears.
class CRecordingItem : public COleServerItem
{
public:
    // FALSE keeps the item from deleting itself when it is released, since the test owns it
    // through a unique_ptr.
    explicit CRecordingItem(COleServerDoc* pDoc) : COleServerItem(pDoc, FALSE) {}
    BOOL OnDraw(CDC*, CSize&) override { return FALSE; }
    void OnUpdate(COleServerItem*, LPARAM lHint, CObject*, DVASPECT) override { hints.push_back(static_cast<unsigned>(lHint)); }
    std::vector<unsigned> hints;
};

} // namespace

TEST_F(VectrineApp, HintsReachTheServerItemsAndItemRectsRefreshEverything)
{
    CVectrineDoc* pDoc = Documents().front();
    // The base constructor adds the item to the document, which is why the broadcast reaches it
    // with no further step.
    auto item = std::make_unique<CRecordingItem>(pDoc);
    pDoc->BroadcastHint(DocHint::LayersChanged);
    EXPECT_EQ(item->hints, (std::vector<unsigned> { DocHint::LayersChanged }));

    // Noted beforehand, because the document opens and closes a command group while it sets the
    // rectangles, and an empty group must not count as a change.
    const long changes = pDoc->GetCmdStack().ChangeCount();
    const CRect rect(0, 0, 100, 80);
    pDoc->OnSetItemRects(&rect, &rect);
    EXPECT_EQ(item->hints.back(), static_cast<unsigned>(DocHint::RefreshAll));
    EXPECT_EQ(Views(pDoc)[0]->GetLastHint(), static_cast<unsigned>(DocHint::RefreshAll));
    // Its command group held nothing, so the history did not move.
    EXPECT_EQ(pDoc->GetCmdStack().ChangeCount(), changes);
    EXPECT_FALSE(pDoc->IsModified());
    // Destroying the item also takes it off the document's list, so no later hint goes to a dead
    // object.
    item.reset();

    // The document serves itself through its embedded item.
    COleServerItem* pEmbedded = pDoc->GetEmbeddedItem();
    ASSERT_NE(pEmbedded, nullptr);
    // Asked a second time, the document hands out the same item instead of making another.
    EXPECT_EQ(pEmbedded, pDoc->GetEmbeddedItem());
}

TEST_F(VectrineApp, ClosingTheLastDocumentHidesTheStudioPanes)
{
    CStudioManager& studio = Frame()->GetStudioManager();
    VNDockPane* pLayers = studio.GetPane(StudioLayers);
    ASSERT_NE(pLayers, nullptr);
    studio.ShowPanes(true);
    ASSERT_TRUE(studio.AnyPaneVisible());
    // An existing layout file is deleted here, so that finding one at the end proves it was
    // written while the documents closed.
    const CString layout = studio.GetLayoutPath();
    ASSERT_FALSE(layout.IsEmpty());
    ::DeleteFileW(layout);

    Command(ID_FILE_NEW);
    ASSERT_EQ(Documents().size(), 2u);
    // Closes the newer of the two. Panes stay as long as a document is left.
    Documents().back()->OnCloseDocument();
    PumpMessages(theApp);
    EXPECT_TRUE(pLayers->IsVisible());  // one of two closed

    Documents().front()->OnCloseDocument();
    PumpMessages(theApp);
    EXPECT_TRUE(Documents().empty());
    // Checked in two ways: the manager reports no pane as shown, and the window of the layers pane
    // is really hidden.
    EXPECT_FALSE(studio.AnyPaneVisible());
    EXPECT_FALSE(pLayers->IsWindowVisible());
    // The layout was kept while the last document closed.
    EXPECT_EQ(::GetFileAttributesW(layout) != INVALID_FILE_ATTRIBUTES, true);

    // A new document shows them again, as they were.
    Command(ID_FILE_NEW);
    // The panes come back in their former arrangement and not all at once: the layers pane is
    // shown again, the line styles pane stays hidden.
    EXPECT_TRUE(pLayers->IsVisible());
    EXPECT_FALSE(studio.GetPane(StudioLineStyles)->IsVisible());
}

TEST_F(VectrineApp, OpeningAFileIsRefusedWithoutTouchingIt)
{
    const std::filesystem::path file = g_world.root / "home" / "kept.vnd";
    // The stream is a temporary that closes at the end of the statement, so the text is on the
    // disk before the application is asked to open the file.
    std::ofstream(file, std::ios::binary) << "not yet readable";
    const size_t before = Documents().size();
    EXPECT_EQ(theApp.OpenDocumentFile(CString(file.c_str())), nullptr);
    EXPECT_EQ(Documents().size(), before);
    // Exactly one message: the user is told of the refusal, and told once.
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(PrivateWorld::Read(file), "not yet readable");
}

TEST_F(VectrineApp, DocumentTypesAreRegisteredForTheUser)
{
    // The folders come from the environment of the private world, so the types are registered
    // under its root and not for the person running the tests.
    const UserFileTypeFolders folders = GetUserFileTypeFolders();
    EXPECT_EQ(folders.mimePackages, (g_world.root / "data" / "mime" / "packages").string());
    const std::string package = PrivateWorld::Read(folders.mimePackages + "/quarn-vectrine.xml");
    for (const char* glob : { "*.vnd", "*.vna", "*.vnx" })
        EXPECT_NE(package.find(std::string("<glob pattern=\"") + glob + "\"/>"), std::string::npos) << glob;
    const std::string entry = PrivateWorld::Read(folders.applications + "/quarn-vectrine.desktop");
    EXPECT_NE(entry.find("MimeType=application/x-vectrine-drawing;application/x-vectrine-animation;"
                         "application/x-vectrine-template;"),
              std::string::npos);
    EXPECT_NE(entry.find("Exec=\""), std::string::npos);
    // The %f stands outside the quotes, where the desktop replaces it with the file to open.
    EXPECT_NE(entry.find("\" %f\n"), std::string::npos);
    // The program's path cannot break out of its quotes or add arguments.
    const std::string odd = MakeDesktopEntry("/opt/a \"b\" $c `d` 50%\\e/Vectrine", "Vectrine");
    // Two layers of escaping meet here. Within the quotes a double quote, dollar sign or backtick
    // gets a backslash, and then each backslash is doubled for the entry file: a quote is preceded
    // by two backslashes, and a single backslash becomes four. A percent sign is doubled because
    // it would otherwise begin a field code.
    EXPECT_NE(odd.find("Exec=\"/opt/a \\\\\"b\\\\\" \\\\$c \\\\`d\\\\` 50%%\\\\\\\\e/Vectrine\" %f\n"), std::string::npos)
        << odd;
    const std::string named = MakeDesktopEntry("/x", "Name\nExec=evil");
    // A newline kept in the name would begin a line of its own and so add a second Exec key to the
    // entry.
    EXPECT_EQ(named.find("\nExec=evil"), std::string::npos);
}

TEST_F(VectrineApp, SessionMayEndUnlessAChangedDocumentIsKept)
{
    CVectrineDoc* pDoc = Documents().front();
    EXPECT_TRUE(Frame()->SendMessage(WM_QUERYENDSESSION));
    EXPECT_TRUE(g_boxes.empty());

    // The user keeps a changed document open: the session may not end, and
    // the program says why.
    pDoc->SetModifiedFlag(TRUE);
    // Each box is now answered with Cancel, which here means that the changed document is neither
    // saved nor given up.
    g_boxAnswer = IDCANCEL;
    EXPECT_FALSE(Frame()->SendMessage(WM_QUERYENDSESSION));
    // Two boxes: the first is the question about the changed document, the second gives the reason
    // why the session cannot end.
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(CString(g_boxes[1].c_str()), LoadVersionString(IDS_SESSION_DIALOG_OPEN));
    EXPECT_FALSE(Frame()->GetEndSessionAnswer());

    // While the start-up wizard shows, the session may end at once.
    g_boxes.clear();
    // The document is still modified and the answer is still Cancel, so the empty list of boxes
    // shows that the question was not even asked.
    Frame()->SetStartupWizardShown(true);
    EXPECT_TRUE(Frame()->SendMessage(WM_QUERYENDSESSION));
    EXPECT_TRUE(g_boxes.empty());
    // Frame and document outlive this test; either state left on would change how the next ones
    // close.
    Frame()->SetStartupWizardShown(false);
    pDoc->SetModifiedFlag(FALSE);
}

TEST_F(VectrineApp, SplashGoesOnceTheMainWindowIsThere)
{
    // Read from the start-up notes, because by now the pumping in SetUp may have let the splash
    // go.
    EXPECT_TRUE(g_startUp.splash);
    EXPECT_TRUE(PumpUntil(theApp, [] { return !CSplashWnd::IsSplashShowing(); }));
    EXPECT_TRUE(CSplashWnd::IsSplashEnabled());

    // Turning splashes off takes a showing one away, and shows no more.
    CSplashWnd::ShowSplash(nullptr);
    EXPECT_TRUE(CSplashWnd::IsSplashShowing());
    CSplashWnd::EnableSplash(false);
    EXPECT_FALSE(CSplashWnd::IsSplashShowing());
    // While splashes are off, a request to show one is ignored without an error.
    CSplashWnd::ShowSplash(nullptr);
    EXPECT_FALSE(CSplashWnd::IsSplashShowing());
    // The switch applies to the whole process, so it is turned on again.
    CSplashWnd::EnableSplash(true);
}

TEST_F(VectrineApp, DocumentSavesItsSettingsAsDefaultsOnlyWhenSaveOnExitIsOn)
{
    CVectrineDoc* pDoc = Documents().front();
    QCRegistry& user = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    CPreferences* pPrefs = CPreferences::Instance();
    // Kept so that the last line can restore the user's choice for the tests that follow.
    const BOOL saveOnExit = pPrefs->IsSaveOnExit();
    // With the value gone, the fallback of -1 below shows that nothing was written while the
    // preference was off.
    user.DeleteValue(L"Preferences", L"Undo Ordering Level");
    pPrefs->SetSaveOnExit(FALSE);
    pDoc->SaveSettingsAsDefaultsIfEnabled();
    EXPECT_EQ(user.GetInt(L"Preferences", L"Undo Ordering Level", -1), -1);
    pPrefs->SetSaveOnExit(TRUE);
    pDoc->SaveSettingsAsDefaultsIfEnabled();
    EXPECT_EQ(user.GetInt(L"Preferences", L"Undo Ordering Level", -1), CPreferences::Tools().GetUndoOrderingLevel());
    pPrefs->SetSaveOnExit(saveOnExit);
}

namespace {

// The About box, clicked as soon as it is open; notes what it showed.
class CClickedAbout : public CAboutDlg
{
public:
    BOOL OnInitDialog() override
    {
        const BOOL result = CAboutDlg::OnInitDialog();
        // Measured after the base class has set up the dialog, so that the rectangle is the final
        // one.
        GetWindowRect(&shownRect);
        okVisible = GetDlgItem(IDOK) && GetDlgItem(IDOK)->IsWindowVisible();
        // Posted and not sent: the click waits in the queue until the dialog's own loop runs,
        // after this method has returned.
        PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
        return result;
    }
    CRect shownRect;
    // Starts true, so that a dialog that was never initialised fails the check for a hidden OK
    // button.
    bool okVisible { true };
};

} // namespace

TEST_F(VectrineApp, AboutBoxShowsTheVersionAndClosesOnAClick)
{
    const CString line = CAboutDlg::GetVersionLine();
    EXPECT_EQ(line.Left(13), CString(L"Vectrine 8.0 "));
    // A percent sign left in the line would mean that a placeholder was not filled in.
    EXPECT_EQ(line.Find(L"%"), -1);
    EXPECT_NE(line.Find(L"Quarn"), -1);
    CClickedAbout about;
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(about.shownRect.Width(), CAboutDlg::kWidth);
    EXPECT_EQ(about.shownRect.Height(), CAboutDlg::kHeight);
    EXPECT_FALSE(about.okVisible);
}

// Two monitors side by side, the primary at the left: the About box is
// centred on the one that holds the main window; without a main window on
// the one of the saved placement, and without that on the primary.
TEST_F(VectrineApp, TheAboutBoxIsCentredOnTheMainWindowsMonitor)
{
    // The right monitor is larger and starts 100 above the primary, so its coordinates include
    // negative ones. The work areas end 40 above the bottom edge. Their centres are (800, 430) and
    // (2560, 480); the centres of the full monitors would be (800, 450) and (2560, 500), so the
    // checks can tell which area was used.
    const RECT monitors[] = { { 0, 0, 1600, 900 }, { 1600, -100, 3520, 1100 } };
    const RECT work[] = { { 0, 0, 1600, 860 }, { 1600, -100, 3520, 1060 } };
    VnSetTestMonitors(monitors, work, 2);
    const CSize size(CAboutDlg::kWidth, CAboutDlg::kHeight);
    auto centre = [](const CRect& r) { return r.CenterPoint(); };

    CWnd* pMain = Frame();
    // Maximised state and position are noted, because the window is shared and gets them back at
    // the end.
    const bool zoomed = pMain->IsZoomed() != FALSE;
    CRect was;
    pMain->GetWindowRect(&was);
    pMain->ShowWindow(SW_RESTORE);
    pMain->MoveWindow(2000, 100, 800, 600);
    CClickedAbout about;
    EXPECT_EQ(about.DoModal(), IDOK);
    // The window spans 2000 to 2800, wholly on the right monitor, which starts at 1600.
    EXPECT_EQ(centre(about.shownRect), CPoint(2560, 480));
    EXPECT_EQ(about.shownRect.Size(), size);
    // Mostly on the primary monitor: centred there.
    pMain->MoveWindow(1000, 100, 800, 600);
    // The window now spans 1000 to 1800: 600 of its 800 pixels lie left of the border at 1600.
    EXPECT_EQ(centre(CAboutDlg::PlaceOnMonitor(size, pMain->GetSafeHwnd())), CPoint(800, 430));

    WINDOWPLACEMENT saved {};
    // The saved placement is about to be overwritten; the result tells whether there was one to
    // put back.
    const bool hadPlacement = CMainFrame::ReadPlacement(saved);
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = { 2200, 0, 3000, 500 };
    CMainFrame::WritePlacement(placement);
    // A null window makes the saved placement decide, here 2200 to 3000 on the right monitor.
    EXPECT_EQ(centre(CAboutDlg::PlaceOnMonitor(size, nullptr)), CPoint(2560, 480));
    // A placement off every monitor: the nearest.
    placement.rcNormalPosition = { 5000, 0, 5400, 300 };
    CMainFrame::WritePlacement(placement);
    // The placement begins at 5000, beyond the right edge at 3520, so the right monitor is the
    // nearer one.
    EXPECT_EQ(centre(CAboutDlg::PlaceOnMonitor(size, nullptr)), CPoint(2560, 480));
    const_cast<QCRegistry&>(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User)).DeleteValue(L"\\", L"MainWindow");
    // The primary monitor is expected only if no placement can be read after the deletion.
    if (!CMainFrame::ReadPlacement(placement)) {
        EXPECT_EQ(centre(CAboutDlg::PlaceOnMonitor(size, nullptr)), CPoint(800, 430));
    }
    // If there was none, the deletion above has already restored that state.
    if (hadPlacement)
        CMainFrame::WritePlacement(saved);

    // The made-up monitors are taken away first, so that the window returns to its place on the
    // usual ones.
    VnSetTestMonitors(nullptr, nullptr, 0);
    pMain->MoveWindow(&was);
    if (zoomed)
        pMain->ShowWindow(SW_MAXIMIZE);
}

TEST_F(VectrineApp, WithoutATabletTheTabletQueriesAnswerNo)
{
    EXPECT_FALSE(theApp.IsTabletPresent());
    EXPECT_FALSE(theApp.TakeTabletPacket());
    EXPECT_FALSE(theApp.IsTabletEraser());
    EXPECT_FALSE(theApp.SetTabletButtons(1));
    EXPECT_FALSE(theApp.RemoveTabletPackets(4));
    EXPECT_EQ(theApp.GetTabletPressure(), 0);
}

TEST_F(VectrineApp, SynchronizeDefaultsIsOnUntilTurnedOff)
{
    EXPECT_TRUE(CVectrineApp::IsSynchronizeDefaultsOn());
    CVectrineApp::SetSynchronizeDefaults(false);
    EXPECT_FALSE(CVectrineApp::IsSynchronizeDefaultsOn());
    // The fallback of -1 tells a stored 0 from a missing value, so turning it off is known to
    // reach the user's registry.
    EXPECT_EQ(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).GetInt(L"Preferences", L"Synchronize Defaults", -1), 0);
    CVectrineApp::SetSynchronizeDefaults(true);
    EXPECT_TRUE(CVectrineApp::IsSynchronizeDefaultsOn());
}

TEST_F(VectrineApp, WebSitesAreTheUsersNamesWithTheMachinesDescriptions)
{
    const std::vector<CVectrineApp::WebSite*>& sites = theApp.GetWebSites();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0]->name, CString(L"Home"));
    EXPECT_EQ(sites[0]->hint, CString(L"The maker's pages"));
    EXPECT_EQ(sites[0]->radioHint, CString(L"Visit the maker"));
    EXPECT_EQ(sites[0]->url, CString(L"https://example.com/vectrine"));

    // Each site's menu item shows its hint on the status line; an item past
    // the sites shows nothing.
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame, nullptr);
    CString message;
    pFrame->GetMessageString(ID_HELP_WEBSITE_FIRST, message);
    EXPECT_EQ(message, CString(L"The maker's pages"));
    // Filled beforehand, so that an empty result means the text was cleared and not simply left
    // alone.
    message = L"stale";
    pFrame->GetMessageString(ID_HELP_WEBSITE_FIRST + 1, message);
    EXPECT_TRUE(message.IsEmpty());
}

TEST_F(VectrineApp, NewUntitledTitleComesFromTheTemplate)
{
    // The numbers go on from the last new drawing's.
    Command(ID_FILE_NEW);
    const CString last = Documents().back()->GetTitle();
    ASSERT_EQ(last.Left(7), CString(L"Drawing"));
    // Skips the seven letters of "Drawing" and reads the rest as a number.
    const int number = std::stoi(VnWideToUtf8(last.Mid(7).GetString()));
    CVectrineDoc* pDoc = Documents().front();
    // Takes the next number from the same count as new documents do. If the last one was Drawing5,
    // this document becomes Drawing6 and the one created below Drawing7.
    pDoc->MakeUntitled();
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_EQ(pDoc->GetTitle(), CString(L"Drawing") + CString(std::to_wstring(number + 1).c_str()));
    Command(ID_FILE_NEW);
    EXPECT_EQ(Documents().back()->GetTitle(), CString(L"Drawing") + CString(std::to_wstring(number + 2).c_str()));
}

TEST_F(VectrineApp, LineStyleTableKeepsItsStylesInTheRegistry)
{
    CAppLineStyleTable& table = CAppLineStyleTable::Instance();
    EXPECT_EQ(table.GetCount(), 228);
    table.RemoveAll();
    auto* style = new QuarnGDI::CLineStyleSolid;
    style->SetWidth(1234);
    table.Add(style);
    // A second style of another class; the loaded table has to tell the two apart.
    table.Add(new QuarnGDI::CLineStyle);
    table.Save();
    // Emptied before loading, so the two styles found afterwards must have come from the registry.
    table.RemoveAll();
    table.Load();
    ASSERT_EQ(table.GetCount(), 2);
    // The class has to survive the round trip as well as the width.
    EXPECT_NE(dynamic_cast<QuarnGDI::CLineStyleSolid*>(table.GetAt(0)), nullptr);
    EXPECT_EQ(table.GetAt(0)->GetWidth(), 1234.0);
    // Puts the default styles back in memory and in the registry, where this test had left just
    // two.
    table.SetDefaults();
    table.Save();
}

TEST_F(VectrineApp, CrashInTheMessageLoopIsRecordedAndEndsRun)
{
    // A timer without a window has its callback called from the dispatch of WM_TIMER, so the
    // exception is thrown inside the message loop that Run drives.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        throw std::runtime_error("broken on purpose");
    });
    // The exception must not leave Run: it is recorded and Run returns 0.
    EXPECT_EQ(theApp.Run(), 0);
    ::KillTimer(nullptr, timer);
    const CString folder = QCGetCrashRecordFolder();
    ASSERT_FALSE(folder.IsEmpty());
    // The contents of the whole folder are joined, so the test need not know the name of the
    // record's file.
    std::string record;
    for (const auto& entry : std::filesystem::directory_iterator(VnToNativePath(folder.GetString())))
        record += PrivateWorld::Read(entry.path());
    EXPECT_NE(record.find("broken on purpose"), std::string::npos) << record;
    EXPECT_NE(record.find("CurrentUserReg.txt"), std::string::npos);
    EXPECT_NE(record.find("LocalMachineReg.txt"), std::string::npos);
}
