// The application's file commands run in the test process: the file-name
// prompt and its filters, Save As and Open (also as a copy), new drawings
// and animations, autosave copies with their recovery after a crash, and the
// restart data a session's end leaves for the next start.
#include "AppTestSupport.h"
#include "OlderRecords.h"

#include "browser/VNTemplate.h"
#include "app/AutoSave.h"
#include "model/settings/Preferences.h"
#include "app/RestartData.h"
#include "app/VectrineApp.h"
#include "model/document/VectrineDoc.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "dialogs/controls/VNProgress.h"
#include "app/MainFrame.h"
#include "view/VectrineView.h"
#include "tools/BaseMt.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/resource.h>

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/CmdStack.h>
#include <Common/RecordExceptionInfo.h>

#include <vncommdlg.h>
#include <vnfolders.h>

#include <sys/stat.h>

#include <cstdio>

// Runs the real application object in the test process, inside a sandbox, and checks what its file
// commands do to documents, files on disk and the user's registry. Commands go to the main window
// as menu messages; hooks stand in for the user at message boxes and file dialogs, taking their
// answers from globals and noting there what was shown. The suite that runs first starts the
// application, and the later ones use the same running program. Since documents, registry and
// hooks are therefore shared, set-up has to close the documents and reset the answers before a
// test begins. The autosave and restart suites build on the same fixture and also clear their own
// registry keys.
CVectrineApp theApp;

namespace {

namespace fs = std::filesystem;

// Filled by the one application start and removed by the global environment at the end, not by a
// suite, because suites that run later still use its folders.
PrivateWorld g_world;
// Texts of the message boxes in the order shown since the last clear. A test that expects one box
// per step has to clear this between steps.
std::vector<std::wstring> g_boxes;
int g_boxAnswer = IDYES;

// Stands in for the message box: it notes the text and returns at once, so no test blocks on a
// modal window. A null text is stored as an empty one, because a std::wstring cannot be built from
// null.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return g_boxAnswer;
}

// What a file dialog was given, and how the test answers it.
struct DialogSeen {
    // Labels and patterns alternate, as in the dialog's own list, so three filters make six
    // entries.
    std::vector<std::wstring> filter;
    std::wstring title, defExt, initialDir, file;
    DWORD filterIndex = 0;
    DWORD flags = 0;
    // Counts the dialogs since the test began. It goes up even when the dialog is cancelled, so a
    // test can compare it before and after a step to prove that a prompt appeared.
    int shown = 0;
};
DialogSeen g_dialog;
std::wstring g_choose;  // the name chosen with OK; empty: cancel
// Read only when a name is chosen, since a cancelled dialog returns before the box is ticked.
bool g_asCopy = false;

void AnswerFileDialog(HWND hwnd, const OPENFILENAMEW* ofn, BOOL)
{
    DialogSeen& seen = g_dialog;
    // Clears what the previous dialog left but carries the count on. The new value is built in
    // full before it is assigned, so seen.shown + 1 still reads the old count.
    seen = DialogSeen { {}, {}, {}, {}, {}, 0, 0, seen.shown + 1 };
    // The filter is a run of null-terminated strings closed by an empty one. Each step skips a
    // string and its terminator: "Drawings\0*.vnd\0\0" gives two entries and stops at the empty
    // third. A null filter gives none.
    for (const wchar_t* p = ofn->lpstrFilter; p && *p; p += wcslen(p) + 1)
        seen.filter.emplace_back(p);
    seen.title = ofn->lpstrTitle ? ofn->lpstrTitle : L"";
    seen.defExt = ofn->lpstrDefExt ? ofn->lpstrDefExt : L"";
    seen.initialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
    // Noted before a name is selected below, so this is the name the program proposed and not the
    // one the test chose.
    seen.file = ofn->lpstrFile ? ofn->lpstrFile : L"";
    seen.filterIndex = ofn->nFilterIndex;
    seen.flags = ofn->Flags;
    if (g_choose.empty())
        return;
    // The check box sits in the dialog's child window, not in hwnd itself. It has to be ticked
    // before OK, which ends the dialog.
    if (g_asCopy)
        ::CheckDlgButton(VnFileDialogChild(hwnd), IDC_OPEN_AS_COPY, BST_CHECKED);
    // The array points into g_choose, which must stay unchanged until the selection is made.
    const wchar_t* names[] = { g_choose.c_str() };
    VnFileDialogSelect(hwnd, names, 1);
    VnFileDialogOK(hwnd);
}

// The registry the program itself works with, so a value set here is what its commands read, and
// what they write can be checked here.
QCRegistry& User() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

// Turns a path as the program reports it into one the file system library can use. Comparisons go
// through this, so they do not depend on how the program spells the path.
fs::path Native(const CString& path) { return fs::path(VnToNativePath(path.GetString())); }
// The other direction: the native path's text is handed over as it is, without a drive letter or
// backslashes.
CString Program(const fs::path& path) { return CString(path.string().c_str()); }

std::string LayerName(CVectrineDoc* pDoc)
{
    // Relies on the document having a first spread with a first layer. The characters are narrowed
    // one by one, which is enough for the plain ASCII names used in these tests.
    const CString& name = pDoc->GetSpread(0)->GetLayer(0)->GetName();
    std::string out;
    for (int i = 0; i < name.GetLength(); ++i)
        out += static_cast<char>(name[i]);
    return out;
}

// The document holds work that a save keeps: its first layer's name.
void MakeWork(CVectrineDoc* pDoc, const wchar_t* name)
{
    pDoc->GetSpread(0)->GetLayer(0)->SetName(name);
    // Set explicitly so that the document counts as changed. Autosave writes nothing for an
    // unchanged document, and a session's end keeps no copy of one.
    pDoc->SetModifiedFlag(TRUE);
}

// The sandbox goes once every suite has run.
class WorldCleanUp : public ::testing::Environment
{
public:
    // Also works when the start never ran, because removing a world that was not created just
    // resets an empty pointer.
    void TearDown() override { g_world.Remove(); }
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// so that the registration runs during static initialisation, before the tests start.
const auto* g_cleanUp = ::testing::AddGlobalTestEnvironment(new WorldCleanUp);

} // namespace

class AppFiles : public ::testing::Test {
protected:
    // One start for the whole program: the suites below share it.
    static void SetUpTestSuite()
    {
        // GoogleTest calls this function once for each suite, and the derived fixtures inherit it.
        // Without the flag the second suite would start the same application object again.
        static bool started = false;
        if (started)
            return;
        // Set before the work, so that a failed start is not tried a second time by the next
        // suite.
        started = true;
        g_world.Create(TestMachineRegistry());
        // Both hooks are in place before the start, so a box or file dialog that appears during it
        // is answered instead of waiting for a user.
        VnSetMessageBoxHook(&AnswerBox);
        VnSetFileDialogAnswer(&AnswerFileDialog);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    // Each test starts with no document and quiet dialogs.
    void SetUp() override
    {
        // Handles what the start or the previous test left in the queue, so that it cannot act on
        // the documents of this test.
        PumpMessages(theApp);
        CloseAll();
        // Cleared after CloseAll, so boxes shown while closing are not counted against the test.
        g_boxes.clear();
        g_boxAnswer = IDYES;
        g_choose.clear();
        g_asCopy = false;
        g_dialog = DialogSeen {};
    }

    void TearDown() override { CloseAll(); }

    static void CloseAll()
    {
        // Walks a copy of the list, because closing a document takes it out of the template's own
        // list and would upset a walk over that.
        for (CVectrineDoc* pDoc : Documents()) {
            pDoc->SetModifiedFlag(FALSE);
            pDoc->MarkSaved();
            // The framework deletes the document here, so the pointer must not be used afterwards.
            pDoc->OnCloseDocument();
        }
        PumpMessages(theApp);
    }

    static std::vector<CVectrineDoc*> Documents()
    {
        // Keeps the template's order, in which a newly made document comes last. Tests rely on
        // this when they use back() or an index.
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    static CVectrineDoc* NewDoc()
    {
        // A null path asks the template for a new untitled document, and TRUE makes its window
        // visible. The result is null if the document could not be made.
        return dynamic_cast<CVectrineDoc*>(theApp.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE));
    }

    static void Command(UINT id)
    {
        // A zero notification code and a zero lParam mark this as a menu command. SendMessage
        // returns after the handler has finished, including any dialog the hooks answered; the
        // pump then handles what the command posted.
        theApp.m_pMainWnd->SendMessage(WM_COMMAND, id, 0);
        PumpMessages(theApp);
    }

    // Builds the path without creating anything. File("") names the folder itself, which is how
    // tests create it before their first write.
    static fs::path File(const char* name) { return g_world.root / "files" / name; }

    // A saved drawing whose first layer carries the name.
    static fs::path SavedDrawing(const char* fileName, const wchar_t* layerName)
    {
        fs::create_directories(File(""));
        CVectrineDoc* pDoc = NewDoc();
        MakeWork(pDoc, layerName);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a path.
        EXPECT_TRUE(pDoc->OnSaveDocument(Program(File(fileName))));
        // Closed so that the caller gets just the file: opening it later reads it from disk.
        pDoc->OnCloseDocument();
        return File(fileName);
    }
};

TEST_F(AppFiles, PromptShowsTheFiltersOfItsTemplatesAndStartsAtTheGivenName)
{
    // The name says which row failed, since the checks below share their line numbers for all
    // rows.
    struct Case {
        const char* what;
        bool withTemplate;
        BOOL templateFilter;
        std::vector<std::wstring> filter;
    };
    const Case cases[] = {
        { "one template with template files", true, TRUE,
          { L"Vectrine Drawings (*.vnd)", L"*.vnd", L"Vectrine Template (*.vnx)", L"*.vnx", L"All Files (*.*)",
            L"*.*" } },
        { "one template", true, FALSE, { L"Vectrine Drawings (*.vnd)", L"*.vnd", L"All Files (*.*)", L"*.*" } },
        { "every template", false, FALSE, { L"Vectrine Drawings (*.vnd)", L"*.vnd", L"All Files (*.*)", L"*.*" } },
    };
    for (const Case& c : cases) {
        // A full path, so that the prompt has to split it: "C:\work\plans" becomes the starting
        // folder and "house.vnd" the proposed file.
        CString name = L"C:\\work\\plans\\house.vnd";
        // SetUp left g_choose empty, so the hook cancels and the result is FALSE. The first FALSE
        // argument asks for a save dialog; a null template stands for all templates.
        EXPECT_FALSE(theApp.PromptFileName(name, AFX_IDS_SAVEFILE, OFN_PATHMUSTEXIST, FALSE,
                                           c.withTemplate ? theApp.GetDocTemplate() : nullptr, c.templateFilter))
            << c.what;
        EXPECT_EQ(g_dialog.filter, c.filter) << c.what;
        EXPECT_EQ(g_dialog.defExt, L"vnd") << c.what;
        EXPECT_EQ(g_dialog.filterIndex, 1u) << c.what;
        EXPECT_EQ(g_dialog.initialDir, L"C:\\work\\plans") << c.what;
        EXPECT_EQ(g_dialog.file, L"house.vnd") << c.what;
        // The call passes only OFN_PATHMUSTEXIST, so the other two flags must have been added on
        // the way to the dialog. The mask ignores whatever further flags the dialog carries.
        EXPECT_EQ(g_dialog.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST),
                  DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST))
            << c.what;
        // Cancel leaves the name as it was.
        EXPECT_EQ(name, CString(L"C:\\work\\plans\\house.vnd")) << c.what;
    }
}

TEST_F(AppFiles, SaveAsWritesTheChosenFileAndOpenBringsItBack)
{
    fs::create_directories(File(""));
    CVectrineDoc* pDoc = NewDoc();
    pDoc->SetTitle(L"Plan: ground floor");
    MakeWork(pDoc, L"Walls");
    // Differs from the name the program proposes, so the file's name on disk proves that the
    // chosen one was used.
    g_choose = Program(File("plan.vnd")).GetString();
    // A null name makes DoSave ask for one, and TRUE makes the document take over the chosen path.
    ASSERT_TRUE(pDoc->DoSave(nullptr, TRUE));
    // The title's part before the colon is proposed, with the drawing's
    // extension, under the template filter.
    EXPECT_EQ(g_dialog.file, L"Plan.vnd");
    // Three pairs: drawings, templates and all files.
    EXPECT_EQ(g_dialog.filter.size(), 6u);
    EXPECT_TRUE(fs::file_size(File("plan.vnd")) > 0);
    EXPECT_EQ(Native(pDoc->GetPathName()), File("plan.vnd"));
    EXPECT_FALSE(pDoc->IsModified());
    // Closed before the open, which would otherwise find the document still in memory and prove
    // nothing about the file.
    pDoc->OnCloseDocument();

    g_choose = Program(File("plan.vnd")).GetString();
    Command(ID_FILE_OPEN);
    ASSERT_EQ(Documents().size(), 1u);
    CVectrineDoc* pOpened = Documents().front();
    EXPECT_EQ(LayerName(pOpened), "Walls");
    EXPECT_EQ(Native(pOpened->GetPathName()), File("plan.vnd"));
    EXPECT_FALSE(pOpened->IsModified());
    // The open dialog offers all documents, each kind, CAD drawings, the
    // templates and everything.
    EXPECT_EQ(g_dialog.filter, (std::vector<std::wstring> { L"All Vectrine Files (*.vnd, *.vna, *.pdf)", L"*.vnd;*.vna;*.pdf",
                                                            L"Vectrine Drawings (*.vnd)", L"*.vnd",
                                                            L"DXF Drawing (*.dxf)", L"*.dxf",
                                                            L"PDF Document (*.pdf)", L"*.pdf",
                                                            L"Vectrine Template (*.vnx)", L"*.vnx",
                                                            L"All Files (*.*)", L"*.*" }));
    EXPECT_TRUE(CPreferences::Layers().IsViewAllLayers());
}

TEST_F(AppFiles, ADrawingWithOlderEnvelopeAndPictureRecordsOpens)
{
    // An envelope of schema 12 and pictures of schemas 12 and 13, as an
    // older program stored them (they were refused before).
    fs::create_directories(File(""));
    ASSERT_TRUE(OlderRecords::SaveOlderRecords(Program(File("older.vnd")).GetString()));
    g_choose = Program(File("older.vnd")).GetString();
    Command(ID_FILE_OPEN);
    ASSERT_EQ(Documents().size(), 1u);
    CLayer* layer = Documents().front()->GetSpread(0)->GetLayer(0);
    // Item 0 is the envelope and items 1 and 2 are the pictures. The test stops here on another
    // count, because the items are fetched by index below.
    ASSERT_EQ(layer->GetCount(), 3);

    auto* envelope = dynamic_cast<CEnvelopeDo*>(layer->GetItem(0));
    ASSERT_NE(envelope, nullptr);
    const Q2DEnvelope& shape = envelope->GetEnvelope();
    EXPECT_EQ(shape.GetUndistortedBBox(), CRect(0, 0, 5000, 5000));
    ASSERT_EQ(shape.GetCurves().GetSize(), 1);
    EXPECT_EQ(shape.GetCurves().GetAt(0)->GetPointCount(), 13);
    EXPECT_EQ(shape.GetCurves().GetAt(0)->GetPoint(1), CPoint(1650, -1500));

    for (int i : { 1, 2 }) {
        auto* picture = dynamic_cast<CBitmapDo*>(layer->GetItem(i));
        ASSERT_NE(picture, nullptr) << i;
        // The pictures differ in this value: 7 for item 2 and -1 for item 1. The outline and
        // bounds checks that follow are the same for both.
        EXPECT_EQ(picture->GetOption(), i == 2 ? 7 : -1);
        // Must hold before the outline is fetched by index on the next line.
        ASSERT_EQ(picture->GetOutline().GetSize(), 1);
        const Q2DCurve& outline = *picture->GetOutline().GetAt(0);
        EXPECT_TRUE(outline.IsClosed());
        EXPECT_EQ(outline.GetPointCount(), 7);
        EXPECT_EQ(outline.GetPoint(3), CPoint(6000, 0));
        EXPECT_EQ(picture->GetBoundsRect(0).bottom, 3000);
    }
}

TEST_F(AppFiles, OpenAsCopyGivesAnUntitledDocumentThatAsksForANameOnSave)
{
    const fs::path original = SavedDrawing("original.vnd", L"Original");
    // The file's content before the copy is opened. It is compared at the end to show that neither
    // opening nor the cancelled save touched the original.
    const std::string bytes = PrivateWorld::Read(original);
    g_choose = Program(original).GetString();
    g_asCopy = true;
    Command(ID_FILE_OPEN);
    ASSERT_EQ(Documents().size(), 1u);
    CVectrineDoc* pDoc = Documents().front();
    EXPECT_EQ(LayerName(pDoc), "Original");
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_NE(pDoc->GetTitle(), CString(L"original.vnd"));

    // Saving asks for a name; cancelled, nothing is written anywhere.
    MakeWork(pDoc, L"Changed");
    g_choose.clear();
    // The open above has already raised the count, so the save is measured from here and not from
    // zero.
    const int shown = g_dialog.shown;
    EXPECT_FALSE(pDoc->DoFileSave());
    EXPECT_EQ(g_dialog.shown, shown + 1);
    EXPECT_EQ(PrivateWorld::Read(original), bytes);
}

TEST_F(AppFiles, OpenOfADxfDrawingGivesANewUntitledDrawingAndADamagedOneAMessage)
{
    fs::create_directories(File(""));
    // Group codes and values alternate line by line. The table defines one layer, "Walls", and the
    // entities hold one line on it from (0,0) to (10,10), hence one layer with one object below.
    const std::string drawing = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n70\n0\n62\n1\n"
                                "6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n"
                                "10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n";
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the command reads it. Binary mode keeps the bytes equal to the string compared
    // later.
    std::ofstream(File("plan.dxf"), std::ios::binary) << drawing;
    g_choose = Program(File("plan.dxf")).GetString();
    Command(ID_FILE_OPEN);
    ASSERT_EQ(Documents().size(), 1u);
    CVectrineDoc* pDoc = Documents().front();
    EXPECT_EQ(LayerName(pDoc), "Walls");
    EXPECT_EQ(pDoc->GetSpread(0)->GetLayerCount(), 1);
    EXPECT_EQ(pDoc->GetSpread(0)->GetLayer(0)->GetCount(), 1);
    // Nothing ties it to the file: a save asks for a name.
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(PrivateWorld::Read(File("plan.dxf")), drawing);

    // Half of the text ends before the closing ENDSEC and EOF, so the reader runs out of input.
    std::ofstream(File("cut.dxf"), std::ios::binary) << drawing.substr(0, drawing.size() / 2);
    g_choose = Program(File("cut.dxf")).GetString();
    Command(ID_FILE_OPEN);
    // Still the one drawing from the first open: the failed one leaves no empty document behind.
    EXPECT_EQ(Documents().size(), 1u);
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(AppFiles, OpenOfAPdfGivesANewUntitledDrawing)
{
    fs::create_directories(File(""));
    // One page with a filled square, offsets counted as the file is made.
    const std::string content = "1 0 0 rg 10 10 50 50 re f";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream" };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's first byte. The header
        // is 9 bytes long, so the first offset is 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Also taken before appending, because startxref has to give the position of the xref keyword
    // itself.
    const size_t table = pdf.size();
    // Five entries: the free entry 0 and the four objects above.
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        // An entry is exactly 20 bytes: 10 digits, a space, 5 digits, a space, the letter, a space
        // and a line feed. The 21st byte holds the terminator. Offset 9 is written as "0000000009
        // 00000 n ".
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    std::ofstream(File("page.pdf"), std::ios::binary) << pdf;

    g_choose = Program(File("page.pdf")).GetString();
    Command(ID_FILE_OPEN);
    ASSERT_EQ(Documents().size(), 1u);
    CVectrineDoc* pDoc = Documents().front();
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(pDoc->GetSpread(0)->GetLayer(0)->GetCount(), 1);
    // Untitled, as a new drawing: its title is not the file's, and a save asks for a name.
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_EQ(pDoc->GetTitle().Find(L"pdf"), -1);
    g_choose.clear();
    const int shown = g_dialog.shown;
    EXPECT_FALSE(pDoc->DoFileSave());
    EXPECT_EQ(g_dialog.shown, shown + 1);
    EXPECT_EQ(PrivateWorld::Read(File("page.pdf")), pdf);
}

TEST_F(AppFiles, NewAnimationIsTitledAnimationWithItsFirstFrameAndNoUndo)
{
    Command(ID_FILE_NEW_ANIMATION);
    ASSERT_EQ(Documents().size(), 1u);
    CVectrineDoc* pDoc = Documents().front();
    EXPECT_TRUE(pDoc->IsAnimation());
    EXPECT_EQ(pDoc->GetTitle(), CString(L"Animation"));
    EXPECT_EQ(pDoc->GetDocModel().GetMargins(), CRect(0, 0, 0, 0));
    EXPECT_EQ(pDoc->GetDocModel().GetDocSheetSize(), GetDefaultDocModel(false).GetDocSheetSize());
    // Checks each spread, so a spread whose first layer kept its drawing name would be reported by
    // its index.
    for (int i = 0; i < pDoc->GetSpreadCount(); ++i)
        EXPECT_EQ(pDoc->GetSpread(i)->GetLayer(0)->GetName(), CString(L"Frame 1")) << i;
    // Turning the new document into an animation must not be something the user can undo.
    EXPECT_EQ(pDoc->GetCmdStack().UndoSize(), 0);
    // The template's strings follow the kind made last: animation here, and drawing again after
    // the next command.
    EXPECT_EQ(theApp.GetDocTemplate()->GetDocStringsId(), UINT(IDR_ANIMATIONTYPE));

    Command(ID_FILE_NEW_DRAWING);
    ASSERT_EQ(Documents().size(), 2u);
    EXPECT_FALSE(Documents().back()->IsAnimation());
    EXPECT_EQ(theApp.GetDocTemplate()->GetDocStringsId(), UINT(IDR_VECTRINETYPE));
}

TEST_F(AppFiles, NewDrawingNamesCtrlNWhenTheWizardIsOff)
{
    class CTextUI : public CCmdUI
    {
    public:
        // Catches the menu text instead of passing it on, since this object has no menu behind it.
        void SetText(LPCTSTR text) override { seen = text; }
        CString seen;
    };
    const auto setWizard = [](bool on) {
        // The registry value alone changes nothing in the running program. LoadAll reads it into
        // the preferences, and the ASSERT confirms that the change arrived.
        User().Set(L"Preferences", L"Startup Wizard", DWORD(on ? 1 : 0));
        CPreferences::Instance()->LoadAll();
        ASSERT_EQ(CPreferences::Wizards().IsStartupWizard() != FALSE, on);
    };
    // Remembered and put back at the end, because the preferences outlive this test and others
    // rely on the wizard being off.
    const bool wizard = CPreferences::Wizards().IsStartupWizard() != FALSE;
    // Ctrl+N names the command it runs.
    for (const bool on : { false, true }) {
        setWizard(on);
        CTextUI drawing;
        drawing.m_nID = ID_FILE_NEW_DRAWING;
        // Calls the update handler directly, as the framework does before a menu opens. A TRUE
        // result means that a handler was found.
        EXPECT_TRUE(theApp.OnCmdMsg(ID_FILE_NEW_DRAWING, CN_UPDATE_COMMAND_UI, &drawing, nullptr));
        EXPECT_EQ(drawing.seen, CString(on ? L"New &Drawing" : L"New &Drawing\tCtrl+N")) << on;
        CTextUI fromWizard;
        fromWizard.m_nID = ID_FILE_NEW_WIZARD;
        EXPECT_TRUE(theApp.OnCmdMsg(ID_FILE_NEW_WIZARD, CN_UPDATE_COMMAND_UI, &fromWizard, nullptr));
        EXPECT_EQ(fromWizard.seen,
                  CString(on ? L"New from &Startup Wizard...\tCtrl+N" : L"New from &Startup Wizard..."))
            << on;
    }
    setWizard(wizard);
}

TEST_F(AppFiles, SaveAsProposesTheDocumentsOwnExtension)
{
    CVectrineDoc* pDoc = NewDoc();
    ASSERT_NE(pDoc, nullptr);
    // A known extension is kept, including its case, and a foreign one is replaced. In the last
    // row, a search for the dot over the whole path would take ".2/plan" for the extension and
    // lose the file's name.
    const struct {
        const char* given;
        const char* proposed;
    } cases[] = {
        { "plan.vnd", "plan.vnd" },
        { "plan.VNX", "plan.VNX" },
        { "plan.txt", "plan.vnd" },
        { "v1.2/plan", "v1.2/plan.vnd" },  // a dot in a folder's name is no extension
    };
    for (const auto& c : cases) {
        // The file need not exist, as only the name matters. FALSE keeps the path out of the
        // recent file list.
        pDoc->SetPathName(Program(File(c.given)), FALSE);
        EXPECT_EQ(Native(pDoc->GetSaveAsName()), File(c.proposed)) << c.given;
    }
}

TEST_F(AppFiles, TheActiveToolStandsAsideWhileANewDocumentIsMade)
{
    // Counts the calls and passes them on, so the view behaves as it would with an ordinary tool.
    class CCountingMt : public CBaseMt
    {
    public:
        void Activate(CVectrineView* pView) override
        {
            ++activated;
            CBaseMt::Activate(pView);
        }
        void Deactivate(CVectrineView* pView) override
        {
            ++deactivated;
            CBaseMt::Deactivate(pView);
        }
        int activated = 0, deactivated = 0;
    };
    CVectrineDoc* pDoc = NewDoc();
    ASSERT_NE(pDoc, nullptr);
    POSITION pos = pDoc->GetFirstViewPosition();
    auto* pView = dynamic_cast<CVectrineView*>(pDoc->GetNextView(pos));
    ASSERT_NE(pView, nullptr);
    CBaseMt* pOldTool = pView->GetTool();
    CCountingMt tool;
    // ID_FILE_NEW belongs here because the wizard is switched off, so it makes a document without
    // asking.
    for (const UINT command : { UINT(ID_FILE_NEW_DRAWING), UINT(ID_FILE_NEW_ANIMATION), UINT(ID_FILE_NEW) }) {
        // The previous round left its new document in front. This view must be the active one
        // again, or its tool would have no reason to stand aside.
        pView->GetParentFrame()->ActivateFrame();
        PumpMessages(theApp);
        pView->SetTool(&tool);
        // Zeroed after SetTool, which may itself activate the tool, so that the counts cover the
        // command alone.
        tool.activated = tool.deactivated = 0;
        const size_t before = Documents().size();
        Command(command);
        EXPECT_EQ(Documents().size(), before + 1) << command;
        // Exactly one of each: the tool steps aside once and comes back once, so its state is
        // balanced when the command ends.
        EXPECT_EQ(tool.deactivated, 1) << command;
        EXPECT_EQ(tool.activated, 1) << command;
        // The counting tool is a local object, so the view must let go of it before the test ends.
        pView->SetTool(pOldTool);
    }
}

// Help and tutorials --------------------------------------------------------

TEST_F(AppFiles, HelpAndTutorialsSayWhenTheyCannotOpen)
{
    // No help viewer here: the framework's message names the program.
    User().Set(L"Directories", L"Help", Program(File("vectrine.chm")));
    for (const UINT command : { UINT(ID_HELP_INDEX), UINT(ID_HELP_FINDER) }) {
        // Cleared in each round, so that one box per command can be checked.
        g_boxes.clear();
        Command(command);
        ASSERT_EQ(g_boxes.size(), 1u) << command;
        EXPECT_NE(g_boxes[0].find(L"No help is installed for"), std::wstring::npos) << command;
    }

    // A stand-in opener on the search path notes what it was asked to open.
    const fs::path bin = g_world.root / "bin";
    const fs::path noted = g_world.root / "opened.txt";
    fs::create_directories(bin);
    // Writes its first argument without a line feed, so the note can be compared with the path
    // byte for byte.
    TestSupport::WriteFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + noted.string() + "'\n");
    // Without the execute permission the search along PATH would pass over the script.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // Placed in front, so it is found before an opener installed on the machine. The old value is
    // restored at the end for the tests that follow.
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    const fs::path tutorials = g_world.root / "Tutorials", extra = g_world.root / "More Tutorials";
    fs::create_directories(tutorials);
    fs::create_directories(extra);
    const std::wstring missing = L"To view the Tutorial files, please modify your Vectrine 8.0 installation "
                                 L"through Add/Remove Programs to include them";
    struct Case {
        const char* what;
        CString folder, resources;
        std::string opened;  // empty: the message instead
    };
    // The resource folder wins over the plain one when both are set. A folder that is named but
    // does not exist leads to the same message as no folder.
    const Case cases[] = {
        { "no folder", L"", L"", "" },
        { "the folder", Program(tutorials), L"", tutorials.string() },
        { "the resource folder first", Program(tutorials), Program(extra), extra.string() },
        { "a folder that is gone", Program(g_world.root / "gone"), L"", "" },
    };
    for (const Case& c : cases) {
        // Both values are written in each round, even when empty, so that nothing from the
        // previous row remains.
        User().Set(L"DIRECTORIES", L"Tutorials", c.folder);
        User().Set(L"DIRECTORIES", L"TutorialsRes", c.resources);
        // Removes the previous row's note; otherwise the wait below could end on an old answer.
        fs::remove(noted);
        g_boxes.clear();
        Command(ID_HELP_TUTORIALS);
        if (c.opened.empty()) {
            ASSERT_EQ(g_boxes.size(), 1u) << c.what;
            EXPECT_EQ(g_boxes[0], missing) << c.what;
            continue;
        }
        EXPECT_TRUE(g_boxes.empty()) << c.what;
        // The opener runs on its own; wait for its whole note (the shell
        // makes the file before it writes it).
        for (int i = 0; i < 1000 && TestSupport::ReadFileBytes(noted) != c.opened; ++i)
            Sleep(10);
        // Reached as soon as the note matches, or after 1000 waits of 10 ms, about ten seconds. In
        // the second case this check shows what was written instead.
        EXPECT_EQ(TestSupport::ReadFileBytes(noted), c.opened) << c.what;
    }
    setenv("PATH", path.c_str(), 1);
}

// Progress in the status bar ---------------------------------------------------

TEST_F(AppFiles, ProgressShowsInTheStatusBarOnceCaptionedAndStarted)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    ASSERT_NE(pFrame, nullptr);
    QUICustomStatusBar& bar = pFrame->GetMainStatusBar();
    {
        // Without a caption the status bar is never touched.
        VNProgress quiet(0, 10, 1);
        quiet.Restart();
        quiet.SetPos(4);
        EXPECT_FALSE(bar.IsProgressShown());
    }
    {
        VNProgress progress(0, 10, 1);
        progress.ShowCaption(pFrame, IDS_AUTOSAVING);
        EXPECT_FALSE(bar.IsProgressShown());  // nothing until the start
        progress.Restart();
        ASSERT_TRUE(bar.IsProgressShown());
        EXPECT_EQ(bar.GetProgressCaption(), CString(L"Autosaving document"));
        progress.Step();
        progress.Step();
        // Two steps of 1 from the start at 0.
        EXPECT_EQ(bar.GetProgressPos(), 2);
        progress.SetPos(15);
        // Position 15 lies beyond the end, so it is held at 10.
        EXPECT_EQ(bar.GetProgressPos(), 10);
        progress.Extend(5);
        // Extend adds to the end and does not replace it: 10 + 5 = 15.
        EXPECT_EQ(bar.GetProgressEnd(), 15);
        progress.Complete();
        EXPECT_FALSE(bar.IsProgressShown());
        // The caption given earlier still counts after Complete, so a restart alone shows the bar
        // again.
        progress.Restart();
        EXPECT_TRUE(bar.IsProgressShown());
        // Leaving early (an exception, a return) still ends the display.
    }
    EXPECT_FALSE(bar.IsProgressShown());
}

// Autosave ------------------------------------------------------------------

class AppAutoSave : public AppFiles {
protected:
    void SetUp() override
    {
        // The base closes the documents first, so that their autosave entries cannot come back
        // after the key is deleted.
        AppFiles::SetUp();
        // An interval of five minutes, switched on. The tick counts in the tests below depend on
        // it.
        CAutoSave::SetOptions(5, TRUE);
        User().DeleteKey(L"Auto Save");
    }
    void TearDown() override
    {
        AppFiles::TearDown();
        CAutoSave::SetOptions(15, TRUE);
    }

    // Each message counts as one minute, as GetMinuteCount shows, so minutes pass without waiting.
    // The messages are sent and not posted, so a copy is finished when this returns.
    static void Tick(CAutoSave& autoSave, int times)
    {
        for (int i = 0; i < times; ++i)
            autoSave.SendMessage(WM_TIMER, 0, 0);
    }

    static fs::path Folder() { return Native(CAutoSave::GetFolder()); }

    // What a crash leaves: a copy in the folder and its registry entry.
    static fs::path LeaveCopy(const char* name, const std::string& bytes, DWORD saved)
    {
        const fs::path copy = Folder() / name;
        TestSupport::WriteFileBytes(copy, bytes);
        // The entry is named after the copy without its extension: "ASvA1.tmp" belongs to "Auto
        // Save\ASvA1".
        const CString key = CString(L"Auto Save\\") + CString(fs::path(name).stem().string().c_str());
        User().Set(key, L"Path", CAutoSave::GetFolder() + CString(name));
        // 1 says that the copy holds work, and 0 that it was reserved but never written.
        User().Set(key, L"Saved", saved);
        return copy;
    }
};

TEST_F(AppAutoSave, EachDocumentHasItsOwnCopyInAPrivateFolder)
{
    CVectrineDoc* pFirst = NewDoc();
    CVectrineDoc* pSecond = NewDoc();
    CAutoSave& first = *CAutoSave::Of(*pFirst);
    CAutoSave& second = *CAutoSave::Of(*pSecond);
    ASSERT_FALSE(first.GetCopyPath().IsEmpty());
    EXPECT_NE(first.GetCopyPath(), second.GetCopyPath());
    EXPECT_NE(first.GetRegistryKey(), second.GetRegistryKey());
    // The copy is there, still empty, from the moment the document exists and before a timer
    // message arrives.
    EXPECT_TRUE(fs::exists(Native(first.GetCopyPath())));
    EXPECT_EQ(Native(first.GetCopyPath()).parent_path(), Folder());
    EXPECT_EQ(Native(first.GetCopyPath()).filename().string().substr(0, 3), "ASv");
    EXPECT_EQ(User().GetString(first.GetRegistryKey(), L"Path"), first.GetCopyPath());
    // The default of -1 tells a missing value from the 0 that is expected here.
    EXPECT_EQ(User().GetInt(first.GetRegistryKey(), L"Saved", -1), 0);

    struct stat st {};
    ASSERT_EQ(stat(Folder().c_str(), &st), 0);
    // Read, write and search for the owner and nothing for others, since the copies hold the
    // user's unsaved work.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A normal close takes the copy and its entry away.
    const fs::path copy = Native(first.GetCopyPath());
    // Path and key are taken before the close, after which the document's autosave object must not
    // be used.
    const CString key = first.GetRegistryKey();
    pFirst->OnCloseDocument();
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(User().KeyExists(key));
}

TEST_F(AppAutoSave, APrivateFolderIsNeverTakenFromSomeoneElse)
{
    // A link where the folder should be is refused, and its target is left
    // as it was.
    const fs::path target = g_world.root / "elsewhere";
    fs::create_directories(target);
    // Opened to everyone on purpose: if the call changed permissions through the link, the check
    // after it would show it.
    fs::permissions(target, fs::perms::all);
    const fs::path link = g_world.root / "linked";
    fs::create_directory_symlink(target, link);
    EXPECT_FALSE(VnCreatePrivateFolder(Program(link)));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::all);
    // A file is no folder; an open folder of ours is closed to others.
    TestSupport::WriteFileBytes(g_world.root / "plain", "x");
    EXPECT_FALSE(VnCreatePrivateFolder(Program(g_world.root / "plain")));
    // The same folder under its own name is accepted although it exists already, and its
    // permissions are narrowed to the owner's.
    EXPECT_TRUE(VnCreatePrivateFolder(Program(target)));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(AppAutoSave, TheTimerWritesACopyOnlyWhenDueAndChanged)
{
    const fs::path own = SavedDrawing("own.vnd", L"Saved work");
    const std::string ownBytes = PrivateWorld::Read(own);
    CDocument* pDocument = theApp.OpenDocumentFile(Program(own));
    auto* pDoc = dynamic_cast<CVectrineDoc*>(pDocument);
    ASSERT_NE(pDoc, nullptr);
    CAutoSave& autoSave = *CAutoSave::Of(*pDoc);
    const fs::path copy = Native(autoSave.GetCopyPath());

    // Unchanged: nothing written, and the count starts again at the due minute.
    Tick(autoSave, 4);
    // One short of the interval of five, so nothing is due yet.
    EXPECT_EQ(autoSave.GetMinuteCount(), 4);
    Tick(autoSave, 1);
    EXPECT_EQ(autoSave.GetMinuteCount(), 0);
    // The fifth minute was due, but an unchanged document is not written. The file exists with no
    // content.
    EXPECT_EQ(fs::file_size(copy), 0u);

    // Changed, but inside a change: the copy waits for the next minute.
    MakeWork(pDoc, L"Unsaved work");
    pDoc->OpenCmdGroup();
    Tick(autoSave, 5);
    // The copy is due but held back, and the count is not reset. It therefore stays due and is
    // tried again with the next minute instead of five minutes later.
    EXPECT_EQ(autoSave.GetMinuteCount(), 5);
    EXPECT_EQ(fs::file_size(copy), 0u);
    pDoc->CloseCmdGroup();
    // Suspended by an export: the same.
    autoSave.Suspend();
    Tick(autoSave, 1);
    // Still waiting, now for the suspension: the count goes from 5 to 6.
    EXPECT_EQ(autoSave.GetMinuteCount(), 6);
    autoSave.Resume();
    Tick(autoSave, 1);
    // The seventh minute is the first with nothing in the way, so the copy is written and the
    // count starts again.
    EXPECT_EQ(autoSave.GetMinuteCount(), 0);
    EXPECT_GT(fs::file_size(copy), 0u);
    EXPECT_TRUE(autoSave.IsCopyWritten());
    EXPECT_EQ(User().GetInt(autoSave.GetRegistryKey(), L"Saved", 0), 1);

    // The document keeps its own file, untouched, and stays changed.
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(Native(pDoc->GetPathName()), own);
    // Shows that the work went to the copy alone and the user's file still has its old content.
    EXPECT_EQ(PrivateWorld::Read(own), ownBytes);

    // Disabled: the minutes do not count.
    CAutoSave::SetOptions(5, FALSE);
    // More than the interval, so a copy would have been due if the minutes counted.
    Tick(autoSave, 7);
    EXPECT_EQ(autoSave.GetMinuteCount(), 0);
}

TEST_F(AppAutoSave, RecoveryOpensSavedCopiesAsChangedUntitledDocuments)
{
    // Work a crash left: a written copy, one never written, and an entry
    // naming a file that is not a copy at all.
    const fs::path work = SavedDrawing("work.vnd", L"Recovered work");
    const fs::path written = LeaveCopy("ASvA1.tmp", PrivateWorld::Read(work), 1);
    const fs::path empty = LeaveCopy("ASvA2.tmp", "", 0);
    const fs::path usersFile = SavedDrawing("users.vnd", L"Not a copy");
    const std::string usersBytes = PrivateWorld::Read(usersFile);
    // The entry claims a written copy, but its path lies outside the autosave folder. Recovery
    // must neither open the file nor delete it.
    User().Set(L"Auto Save\\ASvA3", L"Path", Program(usersFile));
    User().Set(L"Auto Save\\ASvA3", L"Saved", DWORD(1));

    g_boxAnswer = IDYES;
    EXPECT_TRUE(CAutoSave::RecoverAtStartup());
    // One question covers the whole set, not one for each entry.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], L"Unsaved work detected - Attempt to recover?");
    ASSERT_EQ(Documents().size(), 1u);
    CVectrineDoc* pDoc = Documents().front();
    EXPECT_EQ(LayerName(pDoc), "Recovered work");
    // Marked as changed, because the recovered work now exists only in memory: its copy has been
    // deleted.
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_FALSE(fs::exists(written));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_EQ(PrivateWorld::Read(usersFile), usersBytes);
    // The entries are gone but the new document's own.
    std::vector<CString> keys;
    User().GetKeyList(L"Auto Save", keys);
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(AppAutoSave, RecoveryAnswersAndLeftoversAsTheyShould)
{
    struct Case {
        const char* what;
        DWORD saved;
        bool damaged;
        int answer;
        bool recovered;
        size_t boxes;
        size_t documents;
        bool copyKept;
    };
    // The answer matters only if there is something to recover. Declining deletes the copy, while
    // a copy that cannot be read stays on disk for the user.
    const Case cases[] = {
        { "declined", 1, false, IDNO, false, 1, 0, false },
        { "never written: nothing asked", 0, false, IDYES, false, 0, 0, false },
        // The load's own report, then where the copy is kept.
        { "damaged copy: kept and said", 1, true, IDYES, true, 3, 1, true },
    };
    const std::string good = PrivateWorld::Read(SavedDrawing("good.vnd", L"Work"));
    for (const Case& c : cases) {
        CloseAll();
        // Deleted after the documents are closed, so that just the entry made below is found.
        User().DeleteKey(L"Auto Save");
        g_boxes.clear();
        g_boxAnswer = c.answer;
        // 600 bytes of one letter are no drawing, so the load has to fail, although the entry says
        // that the copy was written.
        const fs::path copy = LeaveCopy("ASvB1.tmp", c.damaged ? std::string(600, 'x') : good, c.saved);
        EXPECT_EQ(CAutoSave::RecoverAtStartup(), c.recovered) << c.what;
        EXPECT_EQ(g_boxes.size(), c.boxes) << c.what;
        EXPECT_EQ(Documents().size(), c.documents) << c.what;
        EXPECT_EQ(fs::exists(copy), c.copyKept) << c.what;
        if (c.copyKept) {
            // Stops the test before back() is called on an empty list.
            ASSERT_FALSE(g_boxes.empty()) << c.what;
            EXPECT_NE(g_boxes.back().find(L"ASvB1.tmp"), std::wstring::npos) << c.what;
        }
        // The damaged copy is meant to survive the recovery, so the test removes it itself.
        fs::remove(copy);
    }
}

// Restart data ----------------------------------------------------------------

class AppRestart : public AppFiles {
protected:
    void SetUp() override
    {
        AppFiles::SetUp();
        // An earlier test may have left entries, and they would be read along with the new ones.
        DeleteRestartData();
    }

    // The default tells an absent value from an empty one. The tests need the difference: an empty
    // copy value means that there is no copy, and an absent one ends the list.
    static CString Value(const wchar_t* name) { return User().GetString(L"Restart data", name, L"<missing>"); }
};

TEST_F(AppRestart, ASessionEndRecordsEveryDocumentAndTheNextStartReopensThem)
{
    const fs::path kept = SavedDrawing("kept.vnd", L"Kept");
    const fs::path edited = SavedDrawing("edited.vnd", L"Before");
    CVectrineDoc* pEdited = dynamic_cast<CVectrineDoc*>(theApp.OpenDocumentFile(Program(edited)));
    ASSERT_NE(pEdited, nullptr);
    MakeWork(pEdited, L"After");
    CVectrineDoc* pUntitled = NewDoc();
    MakeWork(pUntitled, L"Never saved");
    // Remembered here because the session's end closes the document.
    const CString untitledTitle = pUntitled->GetTitle();
    ASSERT_NE(theApp.OpenDocumentFile(Program(kept)), nullptr);
    const std::string editedBytes = PrivateWorld::Read(edited);

    // Writes three values for each document: file, a two-digit number, and then o for the path, n
    // for the copy or t for the title. It also closes the documents, as the next check shows.
    SaveRestartData();
    EXPECT_TRUE(Documents().empty());
    // Entry by entry: the path, the copy (none for the saved one) and the title.
    EXPECT_EQ(Native(Value(L"file00o")), edited);
    EXPECT_EQ(Value(L"file00t"), CString(L"edited.vnd"));
    // An untitled document has no path, so its copy is the only place its work is kept.
    EXPECT_EQ(Value(L"file01o"), CString());
    EXPECT_EQ(Value(L"file01t"), untitledTitle);
    EXPECT_EQ(Native(Value(L"file02o")), kept);
    // Empty but present: an unchanged document is reopened from its own file and needs no copy.
    EXPECT_EQ(Value(L"file02n"), CString());
    EXPECT_EQ(Value(L"file03o"), CString(L"<missing>"));
    // Read now, because the restore deletes the registry key along with the copies.
    const fs::path copy0 = Native(Value(L"file00n"));
    const fs::path copy1 = Native(Value(L"file01n"));
    EXPECT_TRUE(fs::file_size(copy0) > 0);
    EXPECT_TRUE(fs::file_size(copy1) > 0);
    EXPECT_EQ(copy0.parent_path(), Native(GetRestartFolder()));
    EXPECT_EQ(PrivateWorld::Read(edited), editedBytes);

    EXPECT_TRUE(RestoreFromRestartData());
    const std::vector<CVectrineDoc*> documents = Documents();
    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(LayerName(documents[0]), "After");
    // The content came from the copy but the path is the original one, so a later save goes to the
    // user's file.
    EXPECT_EQ(Native(documents[0]->GetPathName()), edited);
    EXPECT_EQ(documents[0]->GetTitle(), CString(L"edited.vnd *"));
    EXPECT_TRUE(documents[0]->IsModified());
    EXPECT_EQ(LayerName(documents[1]), "Never saved");
    EXPECT_TRUE(documents[1]->GetPathName().IsEmpty());
    EXPECT_EQ(documents[1]->GetTitle(), untitledTitle + L" *");
    EXPECT_TRUE(documents[1]->IsModified());
    EXPECT_EQ(LayerName(documents[2]), "Kept");
    EXPECT_FALSE(documents[2]->IsModified());
    // A copy is used once. Left behind, it would hold work that the open document already has.
    EXPECT_FALSE(fs::exists(copy0));
    EXPECT_FALSE(fs::exists(copy1));
    EXPECT_FALSE(User().KeyExists(L"Restart data"));
}

TEST_F(AppRestart, EntriesAreReadInOrderAndOnlyCopiesOfOursAreTaken)
{
    const fs::path drawing = SavedDrawing("drawing.vnd", L"Drawing");
    const std::string bytes = PrivateWorld::Read(drawing);
    // The fields are named after the last letter of the registry values they become.
    struct Entry {
        int number;
        const wchar_t* o;
        const wchar_t* n;  // null: no value
        const wchar_t* t;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        bool opened;
        size_t documents;
    };
    const CString path = Program(drawing);
    // Entries are read from number 0 until one has no copy value, so a list that starts at 2
    // yields nothing. In the third row the copy's path is a real drawing outside the restart
    // folder.
    const Case cases[] = {
        { "no copy value: the list ends", { { 0, path, nullptr, L"drawing.vnd" } }, false, 0 },
        { "a gap: entry 2 is never read", { { 2, path, L"", L"drawing.vnd" } }, false, 0 },
        { "a copy outside the folder is not opened or deleted", { { 0, L"", path, L"Stolen" } }, false, 0 },
        { "a saved file from its own path", { { 0, path, L"", L"drawing.vnd" } }, true, 1 },
    };
    for (const Case& c : cases) {
        CloseAll();
        DeleteRestartData();
        for (const Entry& e : c.entries) {
            CString name;
            // Two digits with a leading zero: number 2 gives "file02o".
            name.Format(L"file%02do", e.number);
            User().Set(L"Restart data", name, e.o);
            // Null leaves the value out and an empty string writes an empty one, the two cases
            // that the restore treats differently.
            if (e.n) {
                name.Format(L"file%02dn", e.number);
                User().Set(L"Restart data", name, e.n);
            }
            name.Format(L"file%02dt", e.number);
            User().Set(L"Restart data", name, e.t);
        }
        EXPECT_EQ(RestoreFromRestartData(), c.opened) << c.what;
        EXPECT_EQ(Documents().size(), c.documents) << c.what;
        // The entries are removed even when nothing was opened, so the next start does not go over
        // them again.
        EXPECT_FALSE(User().KeyExists(L"Restart data")) << c.what;
        // Reading the file back also proves that it still exists, which matters most for the row
        // that names it as a copy.
        EXPECT_EQ(PrivateWorld::Read(drawing), bytes) << c.what;
    }
}

TEST_F(AppRestart, ACopyThatCannotBeWrittenFallsBackToTheDocumentsFile)
{
    const fs::path drawing = SavedDrawing("fallback.vnd", L"On disk");
    CVectrineDoc* pDoc = dynamic_cast<CVectrineDoc*>(theApp.OpenDocumentFile(Program(drawing)));
    ASSERT_NE(pDoc, nullptr);
    MakeWork(pDoc, L"Lost edit");
    // The folder of the copies cannot be made: a file has its name.
    CString area;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserFolder(area, TRUE));
    const fs::path folder = Native(area) / "Restart";
    // Earlier tests may have made the folder, and the file below needs its name free.
    fs::remove_all(folder);
    // A file with the folder's name makes the creation fail for any user, whereas missing
    // permissions would not stop a privileged one.
    TestSupport::WriteFileBytes(folder, "in the way");
    const fs::path records = Native(QCGetCrashRecordFolder());
    // The crash records that name the document.
    const auto recordsNaming = [&](const std::string& title) {
        size_t count = 0;
        // Checked first, because iterating over a missing folder throws. If no crash was recorded
        // yet, the count is 0.
        if (fs::exists(records))
            for (const auto& entry : fs::directory_iterator(records))
                if (entry.path().filename().string().rfind("crash-", 0) == 0
                    && PrivateWorld::Read(entry.path()).find(title) != std::string::npos)
                    ++count;
        return count;
    };
    // Records may already be there, so the test looks for one more and not for a fixed number.
    const size_t before = recordsNaming("fallback.vnd");

    SaveRestartData();
    EXPECT_EQ(Native(Value(L"file00o")), drawing);
    // Written as empty and not left out, so the restore treats the document like a saved one and
    // opens its own file.
    EXPECT_EQ(Value(L"file00n"), CString());
    EXPECT_EQ(recordsNaming("fallback.vnd"), before + 1);

    // Frees the name again, so that the folder can be made when it is next needed.
    fs::remove(folder);
    EXPECT_TRUE(RestoreFromRestartData());
    ASSERT_EQ(Documents().size(), 1u);
    // The name from the file and not "Lost edit": the change is gone, but the document itself
    // comes back. It therefore counts as unchanged.
    EXPECT_EQ(LayerName(Documents().front()), "On disk");
    EXPECT_FALSE(Documents().front()->IsModified());
}
