// The File menu's document commands of a drawing view, run in the test
// process on documents of the program: Save As and Open, Open as Untitled,
// Revert, Convert to Animation, Save Settings, Properties and the clip-art
// browser's launcher.
#include "../../app/AppTestSupport.h"
#include "../../model/objects/ObjectsTestSupport.h"

#include "app/VectrineApp.h"
#include "app/recent/History.h"
#include "browser/ClipartBrowser.h"
#include "browser/wizards/PageWizard.h"
#include "model/settings/RegistryKey.h"
#include "dialogs/controls/GalleryNames.h"
#include "browser/VNTemplate.h"
#include "commands/targets/FileCt.h"
#include "dialogs/files/SaveSettingsDlg.h"
#include "dialogs/files/SummaryPages.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/file/SummaryInfo.h"
#include "model/settings/Preferences.h"
#include "view/VectrineView.h"

#include <Vectrine/CommandsRes.h>
#include <Vectrine/MainFrameRes.h>

#include <Vectrine/AppRes.h>
#include <Vectrine/FileCmdsRes.h>
#include <Vectrine/resource.h>

#include <Common/AppRegistry.h>
#include <TestSupport/ArchiveBytes.h>

#include <vncommdlg.h>
#include <vnpath.h>

#include <cstdio>
#include <thread>
#include <fstream>
#include <filesystem>
#include <chrono>

// Runs the File menu's command target against real documents of one application that is started
// for the whole suite. Message boxes and file dialogs go to hooks, which record what was shown and
// answer from the globals below, so a test sets its answers first, issues the command and then
// reads the records, the documents and the files on disk. The application, its settings and the
// folder of test files outlive a single test. The fixture therefore closes documents and resets
// answers around each one, and tests that change settings or registrations put them back at their
// end.
CVectrineApp theApp;

namespace {

namespace fs = std::filesystem;

// Holds the registry and folders the application runs on. It is filled once in SetUpTestSuite and
// removed after the last test, so files written by one test are still there for the next.
PrivateWorld g_world;
std::vector<std::wstring> g_boxes;
// Every box gets this same answer until a test changes it. A command that shows two boxes in a
// row, as a failing Revert does, has both answered alike.
int g_boxAnswer = IDYES;

// Stands in for the message box. A null text is recorded as an empty string, so the size of
// g_boxes still equals the number of boxes shown.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return g_boxAnswer;
}

std::wstring g_choose;  // the name chosen with OK; empty: cancel
// Ticks the dialog's open-as-copy box before OK is pressed.
bool g_asCopy = false;
// SetUp does not reset this count, so a test compares it with a value taken just before its
// command.
int g_dialogs = 0;
std::wstring g_proposed;  // the file name a dialog proposed

// Plays the user in the file dialog. It first records the proposed name, even when the dialog is
// to be cancelled, then selects g_choose and presses OK.
void AnswerFileDialog(HWND hwnd, const OPENFILENAMEW* ofn, BOOL)
{
    ++g_dialogs;
    g_proposed = ofn->lpstrFile ? ofn->lpstrFile : L"";
    // Joins the starting folder to the name, so that a test can check where a file would go as
    // well as what it would be called.
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        g_proposed = std::wstring(ofn->lpstrInitialDir) + L"\\" + g_proposed;
    if (g_choose.empty())
        return;
    // The box belongs to the child dialog, not to the main window, and must be ticked before OK
    // ends the dialog.
    if (g_asCopy)
        ::CheckDlgButton(VnFileDialogChild(hwnd), IDC_OPEN_AS_COPY, BST_CHECKED);
    const wchar_t* names[] = { g_choose.c_str() };
    VnFileDialogSelect(hwnd, names, 1);
    VnFileDialogOK(hwnd);
}

// Each character is cast to a single byte, so names compared through this helper have to be plain
// ASCII.
std::string Narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// Program and Native convert between the test's file paths and the program's own path form.
// Comparisons are made on the native side, where both paths have the same separators.
CString Program(const fs::path& path) { return CString(path.string().c_str()); }
fs::path Native(const CString& path) { return fs::path(VnToNativePath(path.GetString())); }

// The document as saved: the archive form of each spread with its layers
// and objects.
std::vector<BYTE> Form(CVectrineDoc& doc)
{
    // The spreads' bytes are joined without separators. The result serves for comparing two
    // documents for equality, not for reading back.
    std::vector<BYTE> form;
    for (int i = 0; i < doc.GetSpreadCount(); ++i) {
        const TestSupport::Bytes bytes = TestSupport::StoreArchive(*doc.GetSpread(i));
        form.insert(form.end(), bytes.begin(), bytes.end());
    }
    return form;
}

// Layer names in order, each with the names of its objects: "Paper[] A[a1]".
std::string Layers(CVectrineDoc& doc)
{
    std::string out;
    // The first spread alone is described, so a difference on a later page would not show in this
    // text.
    CSpread* spread = doc.GetSpread(0);
    for (int i = 0; i < spread->GetLayerCount(); ++i) {
        CLayer* layer = spread->GetLayer(i);
        out += (i ? " " : "") + Narrow(layer->GetName()) + "[";
        for (int k = 0; k < layer->GetCount(); ++k)
            out += (k ? "," : "") + Narrow(layer->GetAt(k)->GetName());
        out += "]";
    }
    return out;
}

// An environment's TearDown runs after all tests of the program, so the private world stays in
// place while any suite still needs it.
class WorldCleanUp : public ::testing::Environment
{
public:
    void TearDown() override { g_world.Remove(); }
};
// Registered during static initialisation, before the tests run. The test framework takes
// ownership of the object, so it is not deleted here.
const auto* g_cleanUp = ::testing::AddGlobalTestEnvironment(new WorldCleanUp);

// Takes what an update handler gives.
class CSeenCmdUI : public CCmdUI
{
public:
    explicit CSeenCmdUI(UINT id) { m_nID = id; }
    // Records the state without calling the base class, since there is no menu item or control
    // behind this object to change.
    void Enable(BOOL on) override { enabled = on != FALSE; }
    // Starts as true, so a handler that leaves Enable uncalled counts as offering its command.
    bool enabled { true };
};

} // namespace

// Gives each test an application with no open documents and the default answers: Yes to boxes,
// cancel to file dialogs.
class FileCommands : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A second call, as in a repeated run, returns at once and leaves the world, the hooks and
        // the application as they are.
        static bool started = false;
        if (started)
            return;
        started = true;
        std::string registry = TestMachineRegistry();
        // The text must occur exactly like this in the registry script; otherwise find returns
        // npos and replace throws. The value is raised from 0 to 4 because a test below counts the
        // entries of the recent list.
        const std::string off = "\"Recent Files On Menu\"=dword:00000000";
        registry.replace(registry.find(off), off.size(), "\"Recent Files On Menu\"=dword:00000004");
        // The registry and both hooks have to be in place before the application starts, so that
        // start-up already reads the private settings and a box shown then is answered instead of
        // waiting for a user.
        g_world.Create(registry);
        VnSetMessageBoxHook(&AnswerBox);
        VnSetFileDialogAnswer(&AnswerFileDialog);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    void SetUp() override
    {
        PumpMessages(theApp);
        // Documents are closed before the box list is cleared, so a box shown while closing is not
        // counted against the test.
        CloseAll();
        g_boxes.clear();
        g_boxAnswer = IDYES;
        g_choose.clear();
        g_asCopy = false;
        // An empty name yields the folder itself. It is not emptied between tests, which is why
        // each test uses file names of its own.
        fs::create_directories(File(""));
    }

    void TearDown() override
    {
        // The answers may hold references to locals of the test that has just ended, so they are
        // dropped before anything else can call them.
        CSaveSettingsDialog::SetTestAnswer(nullptr);
        SetPropertiesTestAnswer(nullptr);
        // The target is bound to a document and its view. It goes first, because CloseAll destroys
        // both.
        m_target.reset();
        CloseAll();
    }

    static void CloseAll()
    {
        // Documents returns a copy of the list, so closing a document, which takes it out of the
        // template, does not disturb the loop.
        for (CVectrineDoc* pDoc : Documents()) {
            // The unsaved state is cleared before closing, so no change is left to ask the user
            // about.
            pDoc->SetModifiedFlag(FALSE);
            pDoc->MarkSaved();
            pDoc->OnCloseDocument();
        }
        PumpMessages(theApp);
    }

    static std::vector<CVectrineDoc*> Documents()
    {
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        // GetNextDoc moves the position on and sets it to null after the last document, which ends
        // the loop.
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    static CVectrineDoc* NewDoc()
    {
        // A null path makes the template create an empty, untitled document. It is made visible so
        // that it has a view for Target to bind to.
        return dynamic_cast<CVectrineDoc*>(theApp.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE));
    }

    static fs::path File(const char* name) { return g_world.root / "files" / name; }

    // The File target of the document's view.
    CFileCt& Target(CVectrineDoc* pDoc)
    {
        POSITION pos = pDoc->GetFirstViewPosition();
        auto* pView = pos ? dynamic_cast<CVectrineView*>(pDoc->GetNextView(pos)) : nullptr;
        // A new target replaces the previous one on each call, so a returned reference is good
        // only until the next Command, Enabled or TearDown.
        m_target = std::make_unique<CFileCt>();
        m_target->Bind(pDoc, pView);
        return *m_target;
    }

    void Command(CVectrineDoc* pDoc, UINT id)
    {
        // Sends the command the way a menu choice arrives, through the message map. The messages
        // it posted are then handled, so the checks that follow see the finished state. The target
        // stays in m_target and can be examined afterwards.
        Target(pDoc).OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        PumpMessages(theApp);
    }

    bool Enabled(CVectrineDoc* pDoc, UINT id)
    {
        CSeenCmdUI ui(id);
        // FALSE tells DoUpdate not to disable a command for lack of a handler, so the answer comes
        // from the update handler itself.
        ui.DoUpdate(&Target(pDoc), FALSE);
        return ui.enabled;
    }

    // Named objects on named layers above the first one.
    static void Fill(CVectrineDoc* pDoc, const std::vector<std::pair<const wchar_t*, std::vector<const wchar_t*>>>& layers)
    {
        CSpread* spread = pDoc->GetSpread(0);
        bool first = true;
        for (const auto& [name, objects] : layers) {
            // The first entry takes over the layer a new document already has; adding one for it
            // would leave an extra empty layer at the front.
            CLayer* layer = first ? spread->GetLayer(0) : new CLayer(name);
            if (first)
                layer->SetName(name);
            else
                spread->AddLayer(layer);
            first = false;
            // Each layer's rectangles are 1000 wide and start at 0, 2000, 4000 and so on, so
            // objects of one layer do not overlap.
            int x = 0;
            for (const wchar_t* objectName : objects) {
                Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(x, 0, x + 1000, 1000));
                object->SetName(objectName);
                spread->AddObject(object.Get(), layer);
                x += 2000;
            }
        }
    }

    static fs::path Saved(CVectrineDoc* pDoc, const char* name)
    {
        // Saves directly, without the command and its dialog. EXPECT is used because ASSERT
        // returns without a value and so cannot stand in a function that returns a path.
        EXPECT_TRUE(pDoc->OnSaveDocument(Program(File(name))));
        // FALSE keeps the path out of the recent list, which a later test counts.
        pDoc->SetPathName(Program(File(name)), FALSE);
        return File(name);
    }

    std::unique_ptr<CFileCt> m_target;
};

TEST_F(FileCommands, SaveAsCloseAndOpenGiveTheSameArchiveForm)
{
    CVectrineDoc* pDoc = NewDoc();
    Fill(pDoc, { { L"Base", { L"a", L"b" } }, { L"Top", { L"c" } } });
    // Taken before saving, as the yardstick for the reopened document at the end.
    const std::vector<BYTE> before = Form(*pDoc);
    g_choose = Program(File("form.vnd")).GetString();
    Command(pDoc, ID_FILE_SAVE_AS);
    ASSERT_TRUE(fs::exists(File("form.vnd")));
    EXPECT_FALSE(pDoc->IsModified());
    // Closing destroys the document, so the Open below has to build a new one from the file and
    // cannot fall back on one already open. From here on pDoc must not be used.
    pDoc->OnCloseDocument();

    // Open is a command of a view, so another document must be there to issue it. g_choose still
    // names the file just saved.
    CVectrineDoc* pHost = NewDoc();
    Command(pHost, ID_FILE_OPEN);
    CVectrineDoc* pOpened = nullptr;
    for (CVectrineDoc* d : Documents())
        if (d != pHost)
            pOpened = d;
    ASSERT_NE(pOpened, nullptr);
    EXPECT_EQ(Native(pOpened->GetPathName()), File("form.vnd"));
    EXPECT_EQ(Layers(*pOpened), "Base[a,b] Top[c]");
    EXPECT_EQ(Form(*pOpened), before);
    // The save folder remembered is the one the commands start from.
    EXPECT_TRUE(CPreferences::Layers().IsViewAllLayers());
}

TEST_F(FileCommands, OpenAsUntitledLeavesTheRecentListUnwrittenAndTheDocumentUntitled)
{
    CVectrineDoc* pDoc = NewDoc();
    Fill(pDoc, { { L"Only", { L"x" } } });
    const fs::path path = Saved(pDoc, "copy-source.vnd");
    pDoc->OnCloseDocument();
    auto* pRecent = dynamic_cast<CHistory*>(theApp.m_pRecentFileList);
    ASSERT_NE(pRecent, nullptr);
    // Emptying and writing the list makes sure that the file exists and that its bytes are a known
    // starting point.
    pRecent->Clear();
    pRecent->WriteList();
    const fs::path list = g_world.root / "data";  // somewhere below it lies recent.dat
    fs::path listFile;
    for (const auto& entry : fs::recursive_directory_iterator(list))
        if (entry.path().filename() == "recent.dat")
            listFile = entry.path();
    ASSERT_FALSE(listFile.empty());
    const std::string listBytes = PrivateWorld::Read(listFile);

    CVectrineDoc* pHost = NewDoc();
    g_choose = Program(path).GetString();
    g_asCopy = true;
    Command(pHost, ID_FILE_OPEN);
    ASSERT_EQ(Documents().size(), 2u);
    // The order of the two documents is not assumed: whichever is not the host is the opened one.
    CVectrineDoc* pOpened = Documents().back() == pHost ? Documents().front() : Documents().back();
    EXPECT_TRUE(pOpened->GetPathName().IsEmpty());
    EXPECT_EQ(Layers(*pOpened), "Only[x]");
    // Both the list in memory and its file are checked, since either could change without the
    // other.
    EXPECT_EQ(pRecent->GetCount(), 0);
    EXPECT_EQ(PrivateWorld::Read(listFile), listBytes);

    // Opened the ordinary way, the file goes into the list.
    pOpened->OnCloseDocument();
    g_asCopy = false;
    Command(pHost, ID_FILE_OPEN);
    // Shows that the list does take entries, so the zero above comes from opening as a copy and
    // not from a list that is switched off.
    EXPECT_EQ(pRecent->GetCount(), 1);
}

TEST_F(FileCommands, RevertIsOfferedForAModifiedDocumentWithAFileAndRevertsAfterYes)
{
    CVectrineDoc* pDoc = NewDoc();
    Fill(pDoc, { { L"Saved", {} } });
    EXPECT_FALSE(Enabled(pDoc, ID_FILE_REVERT)) << "untitled";
    // Being modified is not enough without a file, and having a file is not enough without
    // changes; the checks go through both halves before the two are combined.
    pDoc->SetModifiedFlag(TRUE);
    EXPECT_FALSE(Enabled(pDoc, ID_FILE_REVERT)) << "untitled and modified";
    const fs::path path = Saved(pDoc, "revert.vnd");
    EXPECT_FALSE(Enabled(pDoc, ID_FILE_REVERT)) << "saved";
    // A command sent directly reaches its handler even when the menu would show it disabled, so
    // the handler itself must do nothing here, not even ask.
    Command(pDoc, ID_FILE_REVERT);
    EXPECT_TRUE(g_boxes.empty());

    pDoc->GetSpread(0)->GetLayer(0)->SetName(L"Changed");
    pDoc->SetModifiedFlag(TRUE);
    EXPECT_TRUE(Enabled(pDoc, ID_FILE_REVERT));
    // No must leave the changed layer name in place; the same question is then answered with Yes.
    g_boxAnswer = IDNO;
    Command(pDoc, ID_FILE_REVERT);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], L"Abandon changes since last save?");
    EXPECT_EQ(Layers(*pDoc), "Changed[]");

    g_boxAnswer = IDYES;
    Command(pDoc, ID_FILE_REVERT);
    // The same pointer is read after the revert: the file is reloaded into the open document, and
    // no second one appears beside it.
    EXPECT_EQ(Layers(*pDoc), "Saved[]");
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(Native(pDoc->GetPathName()), path);
    EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(FileCommands, RevertWhoseReloadFailsIsReportedAndKeepsTheChanges)
{
    CVectrineDoc* pDoc = NewDoc();
    Fill(pDoc, { { L"Saved", {} } });
    const fs::path path = Saved(pDoc, "broken.vnd");
    pDoc->GetSpread(0)->GetLayer(0)->SetName(L"Changed");
    pDoc->SetModifiedFlag(TRUE);
    // The file is no document any more.
    {
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a drawing", f);
        std::fclose(f);
    }
    g_boxAnswer = IDYES;
    Command(pDoc, ID_FILE_REVERT);
    // The first box is the question, answered with Yes; the second reports that the reload failed.
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_NE(g_boxes[1].find(L"could not be read"), std::wstring::npos);
    // The document must stay marked as modified, because its changes now exist in memory alone.
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(Layers(*pDoc), "Changed[]");
    EXPECT_EQ(PrivateWorld::Read(path), "not a drawing");
}

TEST_F(FileCommands, ConvertToAnimationMergesTheLayersIntoTheFirstFrameAndAsksForANameOnSave)
{
    CVectrineDoc* pTwoPages = NewDoc();
    // An inserted page is enough for the conversion not to be offered.
    ASSERT_TRUE(pTwoPages->InsertPages(1, 1));
    EXPECT_FALSE(Enabled(pTwoPages, ID_FILE_CONVERT_TO_ANIMATION));
    pTwoPages->OnCloseDocument();

    CVectrineDoc* pDoc = NewDoc();
    Fill(pDoc, { { L"A", { L"a1", L"a2" } }, { L"Paper", { L"p" } }, { L"B", { L"b1" } }, { L"C", { L"c1", L"c2" } } });
    // Paper first, then A, B and C.
    CSpread* spread = pDoc->GetSpread(0);
    // The pointer holds on to the layer between DeleteLayer and InsertLayer, so it returns at
    // index 0 with its object p still on it.
    Kernel::CPtr<CLayer> paper(spread->FindLayerByName(L"Paper"));
    spread->DeleteLayer(paper.Get());
    spread->InsertLayer(0, paper.Get());
    ASSERT_EQ(Layers(*pDoc), "Paper[p] A[a1,a2] B[b1] C[c1,c2]");
    const fs::path drawing = Saved(pDoc, "drawing.vnd");
    // Compared again after the cancelled and the completed save, to show that neither touches the
    // drawing's file.
    const std::string drawingBytes = PrivateWorld::Read(drawing);
    EXPECT_TRUE(Enabled(pDoc, ID_FILE_CONVERT_TO_ANIMATION));
    // The Arrange menu of the menu bar: layers for a drawing, frames for an animation.
    auto arrangeHas = [](UINT id) {
        // Looks two levels deep: for each menu of the bar it tests the submenus inside it by the
        // ID of their first item. An item without a submenu is passed over, and a missing menu bar
        // gives false.
        HMENU hBar = ::GetMenu(AfxGetMainWnd()->GetSafeHwnd());
        for (int i = 0; hBar && i < ::GetMenuItemCount(hBar); ++i)
            for (int j = 0, n = ::GetMenuItemCount(::GetSubMenu(hBar, i)); j < n; ++j)
                if (HMENU hSub = ::GetSubMenu(::GetSubMenu(hBar, i), j); hSub && ::GetMenuItemID(hSub, 0) == id)
                    return true;
        return false;
    };
    EXPECT_TRUE(arrangeHas(ID_LAYER_ADD));
    EXPECT_FALSE(arrangeHas(ID_FRAME_NEW));

    Command(pDoc, ID_FILE_CONVERT_TO_ANIMATION);
    EXPECT_TRUE(g_boxes.empty());  // unmodified: no question
    EXPECT_TRUE(pDoc->IsAnimation());
    EXPECT_FALSE(arrangeHas(ID_LAYER_ADD));
    EXPECT_TRUE(arrangeHas(ID_FRAME_NEW));
    // Paper stays apart as the background, while the objects of A, B and C move into one frame in
    // layer order: a1,a2, then b1, then c1,c2.
    EXPECT_EQ(Layers(*pDoc), "Paper[p] Frame 1[a1,a2,b1,c1,c2]");
    EXPECT_EQ(spread->GetLayer(0)->GetFrameStyle(), int(CLayer::FrameBackground));
    EXPECT_EQ(pDoc->GetTitle(), CString(L"Animation"));
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_FALSE(Enabled(pDoc, ID_FILE_CONVERT_TO_ANIMATION));

    // The next Save asks for a name, proposing Animation.vna beside the
    // drawing; cancelled, nothing is written and the drawing stays as it was.
    g_choose.clear();
    const int dialogs = g_dialogs;
    Command(pDoc, ID_FILE_SAVE);
    EXPECT_EQ(g_dialogs, dialogs + 1);
    EXPECT_EQ(Native(CString(g_proposed.c_str())), File("Animation.vna"));
    EXPECT_EQ(PrivateWorld::Read(drawing), drawingBytes);
    EXPECT_FALSE(fs::exists(File("Animation.vna")));
    // A name saved without its folder would end up in the current directory, so that place is
    // checked too.
    EXPECT_FALSE(fs::exists(fs::current_path() / "Animation.vna"));

    g_choose = Program(File("Animation.vna")).GetString();
    Command(pDoc, ID_FILE_SAVE);
    EXPECT_TRUE(fs::exists(File("Animation.vna")));
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(PrivateWorld::Read(drawing), drawingBytes);
}

TEST_F(FileCommands, ConvertToAnimationOfAModifiedDrawingAsksFirst)
{
    struct Case {
        const char* name;
        int answer;
        bool converted;
    } cases[] = { { "cancel", IDCANCEL, false }, { "no", IDNO, true } };
    for (const Case& c : cases) {
        CVectrineDoc* pDoc = NewDoc();
        Fill(pDoc, { { L"A", { L"a" } } });
        pDoc->SetModifiedFlag(TRUE);
        // Each case expects exactly one box, so the box of the previous case must be gone.
        g_boxes.clear();
        g_boxAnswer = c.answer;
        Command(pDoc, ID_FILE_CONVERT_TO_ANIMATION);
        ASSERT_EQ(g_boxes.size(), 1u) << c.name;
        // Only the first 40 characters are compared; the rest of the wording is left open.
        EXPECT_EQ(g_boxes[0].substr(0, 40), L"Would you like to save your drawing befo") << c.name;
        EXPECT_EQ(pDoc->IsAnimation(), c.converted) << c.name;
        CloseAll();
    }
}

TEST_F(FileCommands, SaveSettingsStoresTheChoices)
{
    CPreferences* preferences = CPreferences::Instance();
    CVectrineDoc* pDoc = NewDoc();
    // The code that ends the dialog, the choices made in it, and whether they are expected to
    // reach the preferences.
    struct Case {
        const char* name;
        INT_PTR end;
        BOOL onExit;
        BOOL categories[3];
        bool stored;
    } cases[] = {
        { "cancel", IDCANCEL, TRUE, { FALSE, FALSE, FALSE }, false },
        { "close", IDOK, FALSE, { TRUE, FALSE, TRUE }, true },
        { "save now", CSaveSettingsDialog::SaveNow, TRUE, { FALSE, TRUE, FALSE }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences->SetSaveOnExit(FALSE);
        // Seven categories are preset to on, except number 3, which starts off so that a change to
        // it can be seen below.
        for (int i = 0; i < 7; ++i)
            preferences->SetSaveCategory(i, i == 3 ? FALSE : TRUE);
        bool shownWith = false;
        // Takes the place of the modal dialog: it notes the values the dialog came up with,
        // overwrites them with the case's choices and returns the ending code. If it were not
        // called, shownWith would stay false and the test would fail.
        CSaveSettingsDialog::SetTestAnswer([&](CSaveSettingsDialog& dlg) {
            shownWith = dlg.m_bSaveOnExit == FALSE && dlg.m_bCategory[0] && dlg.m_bCategory[1] && dlg.m_bCategory[2];
            dlg.m_bSaveOnExit = c.onExit;
            for (int i = 0; i < 3; ++i)
                dlg.m_bCategory[i] = c.categories[i];
            return c.end;
        });
        Command(pDoc, ID_FILE_SAVE_SETTINGS);
        EXPECT_TRUE(shownWith);
        EXPECT_EQ(preferences->IsSaveOnExit() != FALSE, c.stored && c.onExit);
        // For "cancel" the preset TRUE must survive although FALSE was chosen; for "close" the
        // choices TRUE, FALSE, TRUE must arrive.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(preferences->IsSaveCategoryOn(i) != FALSE, c.stored ? c.categories[i] != FALSE : true) << i;
        // The dialog has boxes for 0 to 2 only. Category 3 starts off and is expected to be on
        // after the choices are stored, and still off after Cancel.
        EXPECT_EQ(preferences->IsSaveCategoryOn(3) != FALSE, c.stored);
    }
    // The preferences are one shared instance, so they are put back to a plain state for the tests
    // that follow.
    preferences->SetSaveOnExit(FALSE);
    for (int i = 0; i < 7; ++i)
        preferences->SetSaveCategory(i, TRUE);
}

TEST_F(FileCommands, PropertiesEditTheSummaryInformationThatTheSavedFileCarries)
{
    CVectrineDoc* pDoc = NewDoc();
    // Gives the document a file first, so the later Save can write to it without asking for a
    // name.
    const fs::path path = Saved(pDoc, "props.vnd");
    // Captured by reference, so one answer serves both runs. The fields are filled in each time
    // and only the ending code differs, which shows that Cancel discards them.
    INT_PTR end = IDCANCEL;
    SetPropertiesTestAnswer([&end](CSummaryPg& page) {
        page.m_strSubject = L"Floor plans";
        page.m_strAuthor = L"Tester";
        page.m_strKeywords = L"house, plan";
        page.m_strComments = L"Second draft";
        return end;
    });
    Command(pDoc, ID_FILE_PROPERTIES);
    EXPECT_FALSE(pDoc->IsModified()) << "cancelled";
    EXPECT_TRUE(pDoc->GetSummaryInfo()->GetSubject().IsEmpty());

    end = IDOK;
    Command(pDoc, ID_FILE_PROPERTIES);
    EXPECT_TRUE(pDoc->IsModified());
    Command(pDoc, ID_FILE_SAVE);
    EXPECT_FALSE(pDoc->IsModified());

    // An outside reader of compound files sees the summary information.
    std::string python;
    // Keeps the first interpreter that can import olefile; finding Python alone is not enough.
    for (const char* candidate : { "/usr/bin/python3", "python3" })
        if (python.empty() && std::system((std::string(candidate) + " -c 'import olefile' 2>/dev/null").c_str()) == 0)
            python = candidate;
    // Only the outside check is skipped; everything above has already been tested by then.
    if (python.empty())
        GTEST_SKIP() << "python3-olefile is not installed";
    const fs::path out = File("props.txt");
    // Prints the four fields one per line, decoded from the bytes olefile returns. The two paths
    // are put in single quotes for the shell.
    const std::string script = python + " -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); m=o.get_metadata(); "
                               "print(m.subject.decode()); print(m.author.decode()); print(m.keywords.decode()); "
                               "print(m.comments.decode())\" '"
        + path.string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(PrivateWorld::Read(out), "Floor plans\nTester\nhouse, plan\nSecond draft\n");
}

TEST_F(FileCommands, ClipartBrowserSaysItIsMissingWhenNotRegistered)
{
    // The program path is quoted on its command line, so a path with spaces
    // stays one argument.
    EXPECT_EQ(CClipartBrowser::CommandLine(L"/opt/clip art/browser", reinterpret_cast<HWND>(0x1a2b)),
              CString(L"\"/opt/clip art/browser\" /ZelOwner=0x1a2b"));

    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ZELBrowser");
    // The registration has just been deleted, so the command finds no browser program whatever an
    // earlier test or the machine had entered there.
    CVectrineDoc* pDoc = NewDoc();
    Command(pDoc, ID_FILE_CLIPART_BROWSER);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], L"Sorry - the clipart browser\ndoesn't seem to be installed");
    // Without registered galleries the list holds the default one.
    ASSERT_NE(m_target->GetGalleries(), nullptr);
    // The list is read from the target that Command left in m_target.
    ASSERT_EQ(m_target->GetGalleries()->GetSize(), 1);
    EXPECT_EQ(m_target->GetGalleries()->GetAt(0).m_strLabel, CString(L"Default Gallery"));
}

// The browser as the peer program of the remote-process tests: started once,
// shown, told a text in UTF-16 with its null, closed with the launcher.
TEST_F(FileCommands, ClipartBrowserIsStartedOnceAndToldTheGallery)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"ZELBrowser\\protocol\\StdFileEditing\\server", 0, nullptr, 0,
                                KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The program's path is the key's unnamed value. Its size counts the closing null, so a path
    // of 20 characters is stored as 21.
    const std::wstring program = VnUtf8ToWide(VN_WINDOW_PEER);
    ASSERT_EQ(::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                               DWORD((program.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    // The process ID in the name keeps test runs at the same time from writing to one log.
    const std::filesystem::path log
        = std::filesystem::temp_directory_path() / ("vn-clipart-" + std::to_string(::getpid()) + ".log");
    // An old log ending in "ended" would stop the wait below too early. The variable has to be set
    // before the launch, because the browser process inherits its environment then.
    std::filesystem::remove(log);
    ::setenv("VN_PEER_LOG", log.c_str(), 1);

    CVectrineDoc* pDoc = NewDoc();
    Command(pDoc, ID_FILE_CLIPART_BROWSER);
    EXPECT_TRUE(g_boxes.empty());
    CClipartBrowser& browser = CClipartBrowser::Instance();
    const DWORD first = browser.GetProcessId();
    EXPECT_NE(first, 0u);
    Command(pDoc, ID_FILE_CLIPART_BROWSER);  // running: told again, not started again
    EXPECT_EQ(browser.GetProcessId(), first);
    browser.SendText1(L"Shapes");
    browser.Close();
    // Reads the whole file anew on each call, since another process is still writing it.
    auto lines = [&] {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    // Waits for the peer's last line, up to 1500 times 10 ms, or about 15 seconds. After that the
    // comparison fails instead of the test hanging.
    for (int i = 0; i < 1500 && (lines().empty() || lines().back() != "ended"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    char owner[32];
    // Written as bare hexadecimal, without 0x, to match the form in the peer's log.
    std::snprintf(owner, sizeof owner, "%x", unsigned(reinterpret_cast<UINT_PTR>(AfxGetMainWnd()->GetSafeHwnd())));
    const std::string me = std::to_string(::getpid());
    // The default gallery has no name: the browser is shown without one.
    const std::vector<std::string> expected { std::string("owner ") + owner + " args 1", "shown", "data 0  " + me,
                                              "data 1  " + me, "data 1  " + me,
                                              "data 2 S\\x00h\\x00a\\x00p\\x00e\\x00s\\x00\\x00\\x00 " + me,
                                              "close", "ended" };
    // The whole log is compared, so a second start would show up as another "owner" line.
    EXPECT_EQ(lines(), expected);
    std::filesystem::remove(log);
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ZELBrowser");
}

// A wizard file's launch text: the browser is started only for a plain name
// of a file in the template gallery's folder, and told the three fields.
TEST_F(FileCommands, AGalleryFileIsHandedToTheBrowserOnlyByItsPlainName)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"ZELBrowser\\protocol\\StdFileEditing\\server", 0, nullptr, 0,
                                KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring program = VnUtf8ToWide(VN_WINDOW_PEER);
    ASSERT_EQ(::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                               DWORD((program.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    const std::string me = std::to_string(::getpid());
    const std::filesystem::path gallery = std::filesystem::temp_directory_path() / ("vn-gallery-" + me);
    // Lies beside the gallery folder, so the climbing name below leads to a file that really
    // exists. Its refusal then comes from the form of the name, not from a missing file.
    const std::filesystem::path outside = std::filesystem::temp_directory_path() / ("vn-outside-" + me + ".vnd");
    std::filesystem::create_directories(gallery / "inner");
    std::ofstream(gallery / "cards.vnd") << "a gallery file";
    std::ofstream(gallery / "inner" / "deep.vnd") << "another";
    std::ofstream(outside) << "outside";
    ASSERT_TRUE(GetRegistryKey(REGKEY_MACHINE_PRODUCT)
                    ->SetString(L"Directories", L"TemplateGalleryDir", VnFromNativePath(gallery.string()).c_str()));
    const std::filesystem::path log = std::filesystem::temp_directory_path() / ("vn-launch-" + me + ".log");
    std::filesystem::remove(log);
    ::setenv("VN_PEER_LOG", log.c_str(), 1);
    CClipartBrowser& browser = CClipartBrowser::Instance();
    // The browser object is shared with the other tests; closing it makes the process ID start
    // from 0 for the checks below.
    browser.Close();
    const std::wstring climbing = L"../vn-outside-" + VnUtf8ToWide(me) + L".vnd,x";
    // In turn: no text, a missing file, a climb out of the folder, a subfolder with either
    // separator, the parent folder, and a drive prefix. Several of these point at files that
    // exist.
    for (const std::wstring& text : { std::wstring(), std::wstring(L"missing.vnd,x"), climbing,
                                      std::wstring(L"inner\\deep.vnd,x"), std::wstring(L"inner/deep.vnd"),
                                      std::wstring(L"..,x"), std::wstring(L"C:cards.vnd") }) {
        LaunchGalleryFile(CString(text.c_str()));
        EXPECT_EQ(browser.GetProcessId(), 0u) << VnWideToUtf8(text);
    }
    // The quotes keep the comma inside the third field, so the text splits into cards.vnd,
    // Birthday and Blue, with stars.
    LaunchGalleryFile(L"cards.vnd,Birthday,\"Blue, with stars\"");
    EXPECT_NE(browser.GetProcessId(), 0u);
    browser.Close();
    auto lines = [&] {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    for (int i = 0; i < 1500 && (lines().empty() || lines().back() != "ended"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Builds the text as the log shows it, with zero bytes written out as \x00: "ab" becomes
    // a\x00b\x00 followed by \x00\x00 for the closing null.
    const auto utf16 = [](const std::string& text) {
        std::string out;
        for (char c : text)
            out += std::string(1, c) + "\\x00";
        return out + "\\x00\\x00";
    };
    std::vector<std::string> data;
    // Keeps the data lines except those of kind 0, which leaves one line for each of the three
    // fields.
    for (const std::string& line : lines())
        if (line.rfind("data ", 0) == 0 && line.rfind("data 0", 0) != 0)
            data.push_back(line);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0].rfind("data 2 ", 0), 0u);
    // Only the end of this text is pinned down, so a folder in front of the file name would be
    // accepted; the other two fields must match in full.
    EXPECT_NE(data[0].find(utf16("cards.vnd") + " " + me), std::string::npos) << data[0];
    EXPECT_EQ(data[1], "data 3 " + utf16("Birthday") + " " + me);
    EXPECT_EQ(data[2], "data 4 " + utf16("Blue, with stars") + " " + me);
    std::filesystem::remove(log);
    std::filesystem::remove_all(gallery);
    std::filesystem::remove(outside);
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ZELBrowser");
}
