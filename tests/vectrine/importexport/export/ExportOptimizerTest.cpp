// The Export Optimizer in the running program: its previews, zoom and pages
// driven as a person drives them (clicks on buttons and previews, text typed
// into edits), the records it prepares and keeps, the small export dialogs,
// and File > Export writing a picture that another program reads back.
#include "../../app/AppTestSupport.h"
#include "../../model/objects/ObjectsTestSupport.h"

#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "commands/targets/FileCt.h"
#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/export/AnimationExport.h"
#include "importexport/export/DLTimeDlg.h"
#include "importexport/export/ExportAnimationPage.h"
#include "importexport/export/ExportOptionsDialog.h"
#include "importexport/export/ExportOptionsList.h"
#include "importexport/export/ExportOptionsPage.h"
#include "importexport/export/ExportPreviewWnd.h"
#include "importexport/export/ExportSizePage.h"
#include "importexport/export/ImageSlicePropertiesDlg.h"
#include "importexport/export/OutputWindow.h"
#include "importexport/export/PreviewImage.h"
#include "importexport/export/PublishPdfStatusDlg.h"
#include "model/animation/AnimationInfo.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ImageSliceDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "view/VectrineView.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/ExportAnimationRes.h>
#include <Vectrine/ExportRes.h>

#include <Common/AppRegistry.h>
#include <Common/CmdStack.h>
#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Programs.h>

#include <commctrl.h>
#include <vncommdlg.h>
#include <vnfolders.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

// The one application object of the program under test. StartApplication initialises it in
// SetUpTestSuite; the tests then reach the document template, the message queue and the main
// window through it.
CVectrineApp theApp;

namespace {

namespace fs = std::filesystem;

// Holds the private registry and the folder tree the program runs in. SetUpTestSuite creates it
// before the application starts, tests put their output below its root, and WorldCleanUp removes
// it after the last test.
PrivateWorld g_world;
// Texts of the message boxes the program has shown, in order, collected by AnswerBox. SetUp
// empties it, and the test of failing exports empties it again before each export so that its size
// counts that export's boxes alone.
std::vector<std::wstring> g_boxes;
std::wstring g_choose;  // the name chosen with OK in the file dialog; empty: cancel
// SetUp does not clear this one. A test that sets it must set it back to nullptr itself, since the
// function usually refers to that test's local variables.
std::function<void()> g_beforeOk;  // what happens between the choice and OK

// Answers in place of a person, so that no modal box halts the run. A null text is recorded as an
// empty string, because a std::wstring may not be built from a null pointer.
int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text ? text : L"");
    return IDOK;
}

void AnswerFileDialog(HWND hwnd, const OPENFILENAMEW*, BOOL)
{
    // Returning without a selection and without OK is what makes an empty g_choose a cancelled
    // dialog.
    if (g_choose.empty())
        return;
    const wchar_t* names[] = { g_choose.c_str() };
    VnFileDialogSelect(hwnd, names, 1);
    // Runs after the name is selected but before OK, the moment at which a test can change the
    // folder under a choice already made.
    if (g_beforeOk)
        g_beforeOk();
    VnFileDialogOK(hwnd);
}

// A global environment is torn down after all tests of the program, so the private world outlives
// every fixture. Removing it in a fixture would take the registry and folders away from the
// running application.
class WorldCleanUp : public ::testing::Environment
{
public:
    void TearDown() override { g_world.Remove(); }
};
// Registered during static initialisation, hence before the tests run. GoogleTest takes ownership
// of the object, so it must not be deleted here.
const auto* g_cleanUp = ::testing::AddGlobalTestEnvironment(new WorldCleanUp);

// The installation's export filters: the imaging toolkit's formats beside
// the metafiles.
std::string MachineRegistry()
{
    // Two entries share the extension GIF, one for still pictures and one for animations. A search
    // by extension alone would therefore find whichever comes first, and FilterOf needs its
    // animation flag to tell them apart.
    return TestMachineRegistry() +
           "[Software\\Quarn\\Vectrine\\8.0\\GraphicExportFilters]\n"
           "\"Windows Metafile\"=sz:\"-,-,WMF,1,1,V\"\n"
           "\"Portable Network Graphics\"=sz:\"L,-,PNG,75,0,R\"\n"
           "\"JPEG Image\"=sz:\"L,-,JPG,10,0,R\"\n"
           "\"Tagged Image File\"=sz:\"L,-,TIF,3,0,R\"\n"
           "\"CompuServe GIF\"=sz:\"L,-,GIF,2,0,R\"\n"
           "\"Animated GIF\"=sz:\"L,-,GIF,2,0,A\"\n"
           "\"Windows Bitmap\"=sz:\"L,-,BMP,6,0,R\"\n";
}

CString Program(const fs::path& path) { return CString(path.string().c_str()); }

// Keeps the low byte of each character, which is enough for plain ASCII. It serves failure
// messages and the comparison of two folder names that have both gone through it.
std::string Narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// Values written here stay for the following tests, because SetUp closes documents but leaves the
// registry alone. A test that depends on a setting writes it first or deletes its key afterwards.
QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

// Gives the position in the registry's list of export filters, which is also the value
// m_nFilterIndex holds and the index of a prepared record. The extension is compared without
// regard to case. If nothing matches, the test is marked failed and 0 is returned, so it can run
// on to its end.
int FilterOf(LPCTSTR extension, bool animation = false)
{
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    for (int i = 0; i < int(filters.GetSize()); ++i)
        if (filters[i]->GetExtension().CompareNoCase(extension) == 0 && filters[i]->IsAnimation() == animation)
            return i;
    ADD_FAILURE() << "no export filter for " << Narrow(extension);
    return 0;
}

// What a person does to the dialog's windows.
void Click(HWND window, int id) { ::SendMessageW(::GetDlgItem(window, id), BM_CLICK, 0, 0); }

// Takes client coordinates of the window. The messages go straight to it, so neither the real
// pointer position nor an overlapping window matters, and both have been handled when the function
// returns.
void MouseClick(CWnd& window, CPoint at)
{
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    window.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void Type(HWND page, int id, LPCTSTR text)
{
    ::SetDlgItemTextW(page, id, text);
}

// CB_SETCURSEL changes the selection without notifying the parent. The page would not notice the
// new choice without the CBN_SELCHANGE that is sent by hand after it.
void ChooseInCombo(HWND page, int id, int entry)
{
    ::SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
}

// Reads at most 255 characters; longer text is cut. A control without text gives an empty string.
CString Text(HWND window, int id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(window, id, text, 256);
    return CString(text);
}

bool Enabled(HWND window, int id) { return ::IsWindowEnabled(::GetDlgItem(window, id)) != FALSE; }
// Counts only the ticked state; the indeterminate state of a three-state box reads as not checked.
bool Checked(HWND window, int id) { return ::IsDlgButtonChecked(window, id) == BST_CHECKED; }

// Stores each spread as the archive would and joins the bytes in spread order. Two equal results
// mean that nothing the spreads store has changed. The loop count of an animation is read from
// GetAnimationInfo instead, so the timing test compares that value separately.
std::vector<BYTE> Form(CVectrineDoc& doc)
{
    std::vector<BYTE> form;
    for (int i = 0; i < doc.GetSpreadCount(); ++i) {
        const TestSupport::Bytes bytes = TestSupport::StoreArchive(*doc.GetSpread(i));
        form.insert(form.end(), bytes.begin(), bytes.end());
    }
    return form;
}

} // namespace

// One application serves all tests of the fixture, while each test gets a new drawing with its
// first view. Run drives the dialog directly; tests that go through the File commands install
// their own answer with SetTestAnswer.
class ExportOptimizer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The application can be started once in a process. The flag is set before the start, so a
        // start that failed is not tried a second time.
        static bool started = false;
        if (started)
            return;
        started = true;
        // The order matters: the registry must be there when the application reads its filters,
        // and both hooks must be in place before a start that might show a box.
        g_world.Create(MachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        VnSetFileDialogAnswer(&AnswerFileDialog);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    void SetUp() override
    {
        // Handles what an earlier test or the start left in the queue, then closes whatever
        // documents are open, so that the new drawing is the only one.
        PumpMessages(theApp);
        CloseAll();
        g_boxes.clear();
        g_choose.clear();
        doc = NewDoc();
        ASSERT_NE(doc, nullptr);
        POSITION pos = doc->GetFirstViewPosition();
        // Stays null when the document has no view or the view has another type. The assertion
        // after it then ends the test before its body can use the pointer.
        view = pos ? dynamic_cast<CVectrineView*>(doc->GetNextView(pos)) : nullptr;
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        // Some tests install an answer that captures their local variables by reference and do not
        // take it away. It must go before those variables' storage is used again by another test.
        CExportOptionsDialog::SetTestAnswer(nullptr);
        CloseAll();
    }

    static void CloseAll()
    {
        // The pointers are gathered before anything is closed, because closing a document takes it
        // out of the template's list and would spoil the position of a running iteration.
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        for (CVectrineDoc* pDoc : documents) {
            // Both marks of unsaved work are cleared first, so that the document has nothing to
            // ask about when it closes.
            pDoc->SetModifiedFlag(FALSE);
            pDoc->MarkSaved();
            // As in MFC, closing may delete the document, so pDoc must not be used after this
            // call.
            pDoc->OnCloseDocument();
        }
        PumpMessages(theApp);
    }

    static CVectrineDoc* NewDoc()
    {
        // No file name means a new, untitled document; TRUE shows its window. A document of
        // another type comes back as null.
        return dynamic_cast<CVectrineDoc*>(theApp.GetDocTemplate()->OpenDocumentFile(nullptr, TRUE));
    }

    // A filled rectangle on the first spread's current layer.
    CBaseDo* Place(const CRect& rect) const
    {
        // The local CPtr gives up its reference when the function returns. The plain pointer
        // handed back is good only as long as the spread keeps the object.
        Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(rect);
        doc->GetSpread(0)->AddObject(object.Get());
        return object.Get();
    }

    // Runs the dialog over the drawing as File > Export does; the step
    // drives it and answers how it ends.
    INT_PTR Run(CExportOptions& options, const std::function<INT_PTR(CExportOptionsDialog&)>& step, CVectrineDoc* pDoc = nullptr)
    {
        // DoModal calls this function instead of waiting for a person. Messages are pumped first,
        // so the step meets the dialog after its pending work is done, and the step's value goes
        // back as the answer.
        CExportOptionsDialog::SetTestAnswer([&](CExportOptionsDialog& dialog) {
            PumpMessages(theApp);
            return step(dialog);
        });
        // With another document given, the dialog still gets the fixture's view; only the document
        // is replaced.
        CExportOptionsDialog dialog(options, view, pDoc != nullptr ? pDoc : doc, true, 0);
        const INT_PTR result = dialog.DoModal();
        // The stored function refers to the parameter step, which dies with this call, so it is
        // removed before returning.
        CExportOptionsDialog::SetTestAnswer(nullptr);
        return result;
    }

    // Page 0 is the format, page 1 the size and page 2 the animation timing. The window handle is
    // read only after the page has been made active and messages are pumped, since a page may get
    // its window when it is first shown.
    static HWND Page(CExportOptionsDialog& dialog, int index)
    {
        dialog.GetSheet().SetActivePage(index);
        PumpMessages(theApp);
        return dialog.GetSheet().GetActivePage()->GetSafeHwnd();
    }

    CVectrineDoc* doc { nullptr };
    CVectrineView* view { nullptr };
};

// These rules are static functions, so the test needs neither the application nor a document.
// Zooms are in thousandths: 1000 is 1:1, larger values are whole multiples, and smaller ones are
// 1000 divided by a whole number and cut, as 1000 / 3 gives 333 and 1000 / 16 gives 62.
TEST(ExportOptimizerRules, ZoomStepsTextsAndCaptions)
{
    struct Step {
        int from, in, out;
    };
    // The two ends stay where they are: 16000 zooms in to 16000, and 62 zooms out to 62. In
    // between, 66 (1:15) goes to 71 (1:14) or 62 (1:16).
    for (const Step& s : { Step { 1000, 2000, 500 }, Step { 2000, 3000, 1000 }, Step { 15000, 16000, 14000 },
                           Step { 16000, 16000, 15000 }, Step { 500, 1000, 333 }, Step { 333, 500, 250 },
                           Step { 66, 71, 62 }, Step { 62, 66, 62 } }) {
        EXPECT_EQ(CExportOptionsDialog::ZoomInStep(s.from), s.in) << s.from;
        EXPECT_EQ(CExportOptionsDialog::ZoomOutStep(s.from), s.out) << s.from;
    }
    EXPECT_EQ(CExportOptionsDialog::ZoomText(16000), CString(L"16:1"));
    EXPECT_EQ(CExportOptionsDialog::ZoomText(62), CString(L"1:16"));
    EXPECT_EQ(CExportOptionsDialog::ZoomText(333), CString(L"1:3"));
    // The first zoom at which both sides fit; one side alone too large keeps 100 %.
    EXPECT_EQ(CExportOptionsDialog::FittingZoom(5000, 4000, 400, 400), 76);
    // At 66 this picture is still 660 by 528 and does not fit into 400 by 400. The search ends
    // there all the same, one step before the 62 that zooming out by hand can reach.
    EXPECT_EQ(CExportOptionsDialog::FittingZoom(10000, 8000, 400, 400), 66);
    // Both sides exceed 400 at 1:1; at 500 they are 350 and 250, so one step is enough.
    EXPECT_EQ(CExportOptionsDialog::FittingZoom(700, 500, 400, 400), 500);
    // Only the width is too large here. The height of 100 fits, so the zoom stays at 1000.
    EXPECT_EQ(CExportOptionsDialog::FittingZoom(3000, 100, 400, 400), 1000);
    EXPECT_EQ(CExportOptionsDialog::FittingZoom(100000, 100000, 400, 400), 66);
    struct Size {
        LONGLONG bytes;
        const wchar_t* text;
    };
    // Numbers are padded to five places, hence the leading spaces. The change to KB comes at
    // exactly 1024, and 1536 / 1024 gives 1.5. A size of 0 stands for a picture that was not
    // written to a file, as while an animation plays.
    for (const Size& s : { Size { 1536, L"  1.5 KB" }, Size { 0, L"size unknown" }, Size { 1023, L" 1023 bytes" },
                           Size { 1048576, L"  1.0 MB" }, Size { 1024, L"  1.0 KB" } })
        EXPECT_EQ(CExportOptionsDialog::SizeText(s.bytes), CString(s.text)) << s.bytes;
}

TEST(ExportOptimizerRules, FormatPageColourRulesAndSizeRules)
{
    // Counts are raised to the next one the web-safe palette offers, never lowered: 40 goes past
    // 16 to 256, 10 goes to 16, and 2 is already in the list.
    EXPECT_EQ(CExportOptionsPage::SnapWebSafe(40), 256);
    EXPECT_EQ(CExportOptionsPage::SnapWebSafe(10), 16);
    EXPECT_EQ(CExportOptionsPage::SnapWebSafe(2), 2);
    // Choice 0 is the short web-safe list, choice 1 the powers of two up to 256.
    EXPECT_EQ(CExportOptionsPage::ColourChoices(0), (std::vector<int> { 2, 16, 256 }));
    EXPECT_EQ(CExportOptionsPage::ColourChoices(1), (std::vector<int> { 2, 4, 8, 16, 32, 64, 128, 256 }));
    // A depth is 1, 4 or 8 bits, the smallest that holds the count. Three colours do not fit into
    // 1 bit and take 4; 17 no longer fit into 4 bits and take 8.
    for (auto [colours, depth] : { std::pair { 256, 8 }, { 17, 8 }, { 16, 4 }, { 3, 4 }, { 2, 1 } })
        EXPECT_EQ(CExportOptionsPage::GifDepth(colours), depth) << colours;
    // 500 pixels over 2 inches: 250 dpi.
    const CRect twoByOne(0, 0, 144000, 72000);
    // The functions return the resolution and write the other side through the reference. One inch
    // is 72000 units, so the area of 144000 by 72000 measures 2 by 1 inches.
    int height = 0;
    EXPECT_DOUBLE_EQ(CExportSizePage::FromWidth(500, twoByOne, height), 250.0);
    EXPECT_EQ(height, 250);
    int width = 0;
    // 101 pixels over 1 inch are 101 dpi, and 2 inches at that resolution are 202 pixels.
    EXPECT_DOUBLE_EQ(CExportSizePage::FromHeight(101, twoByOne, width), 101.0);
    EXPECT_EQ(width, 202);
    // 96.5 dpi over 2 inches is 193 pixels; over 1 inch it is 96.5, which rounds up to 97.
    CExportSizePage::FromResolution(96.5, twoByOne, width, height);
    EXPECT_EQ(width, 193);
    EXPECT_EQ(height, 97);
}

TEST(ExportDialogs, DownloadTimes)
{
    struct Case {
        int bytes;
        int speed;
        const wchar_t* text;
    };
    // The same 100000 bytes take 14 seconds at speed 3 and 55 at speed 0. An empty file takes no
    // whole second and gets a text of its own, without the trailing space the other texts have.
    for (const Case& c : { Case { 100000, 3, L"14 sec. " }, Case { 100000, 0, L"55 sec. " },
                           Case { 0, 3, L"Less than 1 sec." } })
        EXPECT_EQ(CDLTimeDlg::TimeText(CDLTimeDlg::Seconds(c.bytes, c.speed)), CString(c.text)) << c.bytes;
    // 4000 seconds are 3600 + 6 * 60 + 40. A larger unit appears only when the smaller one goes
    // past 60, so 3630 seconds stay "60 min 30 sec." and 60 seconds are not yet a minute.
    EXPECT_EQ(CDLTimeDlg::TimeText(4000), CString(L"1 Hour 6 min 40 sec. "));
    EXPECT_EQ(CDLTimeDlg::TimeText(3630), CString(L"60 min 30 sec. "));
    EXPECT_EQ(CDLTimeDlg::TimeText(60), CString(L"60 sec. "));
    // Unlike the size text of the export dialog, this one is not padded.
    EXPECT_EQ(CDLTimeDlg::SizeText(2097152), CString(L"2.0 MB"));
    EXPECT_EQ(CDLTimeDlg::SizeText(1536), CString(L"1.5 KB"));
}

TEST_F(ExportOptimizer, SliceDialogStatesFollowDown)
{
    CImageSlicePropertiesDlg dialog(view);
    // States and initial state are set before Create, because the new window takes its ticks from
    // them. StateNormal is left out on purpose: its box is ticked and locked anyway.
    dialog.SetStates(CImageSlicePropertiesDlg::StateOver | CImageSlicePropertiesDlg::StateDown |
                     CImageSlicePropertiesDlg::StateDownOver);
    dialog.m_initialState = 1;
    ASSERT_TRUE(dialog.Create(IDD_IMAGE_SLICE_PROPERTIES, view));
    HWND hwnd = dialog.GetSafeHwnd();
    // The link is empty, yet the edit shows the bare scheme as a start for typing. OK must not
    // take that for a link, which the check of m_link after it covers.
    EXPECT_EQ(Text(hwnd, IDC_WEB_URL), CString(L"http://"));
    EXPECT_TRUE(Checked(hwnd, IDC_SLICE_NORMAL));
    EXPECT_FALSE(Enabled(hwnd, IDC_SLICE_NORMAL));
    EXPECT_TRUE(Enabled(hwnd, IDC_SLICE_DOWN_OVER));
    EXPECT_TRUE(Checked(hwnd, IDC_SLICE_INITIAL_DOWN));
    // Unticking Down clears Down + Over and puts the initial state back to Normal.
    Click(hwnd, IDC_SLICE_DOWN);
    EXPECT_FALSE(Checked(hwnd, IDC_SLICE_DOWN_OVER));
    EXPECT_FALSE(Enabled(hwnd, IDC_SLICE_DOWN_OVER));
    EXPECT_TRUE(Checked(hwnd, IDC_SLICE_INITIAL_NORMAL));
    EXPECT_FALSE(Enabled(hwnd, IDC_SLICE_INITIAL_DOWN));
    Click(hwnd, IDOK);
    // Normal is part of the result although SetStates did not name it, and both Down states are
    // gone after the one click.
    EXPECT_EQ(dialog.GetStates(), CImageSlicePropertiesDlg::StateNormal | CImageSlicePropertiesDlg::StateOver);
    EXPECT_EQ(dialog.m_initialState, 0);
    EXPECT_TRUE(dialog.m_link.IsEmpty());
    // OK may already have destroyed the window. Only a window that still exists is destroyed here.
    if (dialog.GetSafeHwnd() != nullptr)
        dialog.DestroyWindow();
}

TEST_F(ExportOptimizer, StatusWindowNeverCountsPastTheLastPageAndErrorsShowOnALineEach)
{
    CPublishPdfStatusDlg status;
    ASSERT_TRUE(status.Create());
    status.SetTotal(3);
    EXPECT_EQ(status.GetLabel(), CString(L"Page 1 of 3"));
    // Five steps from page 1 would lead to page 6; the count stops at the total of 3.
    for (int i = 0; i < 5; ++i)
        status.Step();
    EXPECT_EQ(status.GetLabel(), CString(L"Page 3 of 3"));
    EXPECT_EQ(Text(status.GetSafeHwnd(), IDC_STATUS_LABEL), CString(L"Page 3 of 3"));
    // The return value tells a long export whether to go on: true until Cancel is pressed, false
    // from then on.
    EXPECT_TRUE(status.PumpStatusMessages());
    Click(status.GetSafeHwnd(), IDCANCEL);
    EXPECT_TRUE(status.IsCancelled());
    EXPECT_FALSE(status.PumpStatusMessages());
    if (status.GetSafeHwnd() != nullptr)
        status.DestroyWindow();
    CStringArray lines;
    lines.Add(L"one");
    lines.Add(L"two");
    // Each line ends with a carriage return and a line feed, the last one too, since an edit
    // control needs both to break a line.
    EXPECT_EQ(COutputWindow::Text(lines), CString(L"one\r\ntwo\r\n"));
}

TEST_F(ExportOptimizer, PreparedRecordsTakeEachFormatsSectionAndTheAreasPixels)
{
    // Three inches by two at 144 dpi for PNG; the other formats at 96.
    doc->GetSpread(0)->GetPage(0)->SetRect(CRect(0, 0, 216000, 144000));
    Place(CRect(1000, 1000, 72000, 72000));
    // The section is written before the records are prepared, because PrepareExportOptions reads
    // the registry once for each format.
    Registry().SetInt(L"ExportOptionsPng", L"Dpi", 144);
    Registry().SetInt(L"ExportOptionsPng", L"BitDepth", 32);
    const std::vector<CExportOptions> records = PrepareExportOptions(*doc, 0);
    // One record for each export filter, in the filters' order, which is why FilterOf can serve as
    // the index.
    ASSERT_EQ(records.size(), size_t(GetFilterRegistry().GetExportFilters().GetSize()));
    const CExportOptions& png = records[size_t(FilterOf(L"png"))];
    EXPECT_EQ(png.m_nBitDepth, 32);
    // 3 inches at 144 dpi are 432 pixels and 2 inches are 288. The GIF record has no stored
    // resolution and uses 96 dpi, so its width is 3 * 96 = 288.
    EXPECT_EQ(png.m_nWidth, 432);
    EXPECT_EQ(png.m_nHeight, 288);
    // In a drawing there is no frame to choose, marked by -1; in an animation the record carries
    // the number of the frame shown.
    EXPECT_EQ(png.m_nFrame, -1);
    const CExportOptions& gif = records[size_t(FilterOf(L"gif"))];
    EXPECT_EQ(gif.m_nNumColours, 256);
    EXPECT_EQ(gif.m_nWidth, 288);
    EXPECT_EQ(gif.m_nFormat, 2);
    // The metafile filter keeps no section: constructor values.
    const CExportOptions& wmf = records[size_t(FilterOf(L"wmf"))];
    EXPECT_EQ(wmf.m_nPalette, 0);
    EXPECT_EQ(wmf.m_nDither, 0);
    // Later tests count on PNG at 96 dpi, such as 192 pixels for 2 inches, so the stored 144 dpi
    // must not stay behind.
    Registry().DeleteKey(L"ExportOptionsPng");
}

TEST_F(ExportOptimizer, PreviewsLayoutsZoomAndPanAreDrivenByClicks)
{
    doc->GetSpread(0)->GetPage(0)->SetRect(CRect(0, 0, 144000, 72000));
    Place(CRect(0, 0, 144000, 72000));
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"png");
    Run(options, [&](CExportOptionsDialog& dialog) {
        HWND hwnd = dialog.GetSafeHwnd();
        // The view and zoom buttons show their pictures: a cell of the
        // magenta-masked strip, transparent where the strip is magenta, and
        // keep their texts for the access keys.
        const struct {
            int id;
            UINT strip;
            int cell, width;
            const wchar_t* text;
        } buttons[] = { { IDC_EXPORT_ONE, IDB_EXPORT_VIEWS, 0, 18, L"&1" },
                        { IDC_EXPORT_TWO, IDB_EXPORT_VIEWS, 1, 18, L"&2" },
                        { IDC_EXPORT_FOUR, IDB_EXPORT_VIEWS, 2, 18, L"&4" },
                        { IDC_EXPORT_ZOOM_OUT, IDB_EXPORT_ZOOM, 1, 19, L"Zoom ou&t" },
                        { IDC_EXPORT_ZOOM_IN, IDB_EXPORT_ZOOM, 0, 19, L"Zoom &in" } };
        // The icon set on each button is compared with its cell of the strip, both in its mask and
        // in its size, so a wrong cell order or a lost mask shows up for the button concerned.
        for (const auto& button : buttons) {
            SCOPED_TRACE(button.text);
            auto icon = reinterpret_cast<HICON>(::SendDlgItemMessage(hwnd, button.id, BM_GETIMAGE, IMAGE_ICON, 0));
            EXPECT_EQ(Text(hwnd, button.id), CString(button.text));
            // GetIconInfo hands out new copies of the colour and mask bitmaps that belong to the
            // caller; they are deleted at the end of each pass.
            ICONINFO info {};
            if (icon == nullptr || !::GetIconInfo(icon, &info)) {
                // The step returns a value, and an ASSERT macro returns nothing, so it cannot be
                // used in here. The failure is recorded and the button skipped.
                ADD_FAILURE() << "no picture";
                continue;
            }
            BITMAP colour {};
            ::GetObject(info.hbmColor, sizeof colour, &colour);
            EXPECT_EQ(colour.bmWidth, button.width);
            EXPECT_EQ(colour.bmHeight, 19);
            // Against the strip: its corner is the mask colour, (4, 5) a picture's.
            CBitmap strip;
            EXPECT_TRUE(strip.LoadBitmap(button.strip));
            CDC stripDC, iconDC;
            stripDC.CreateCompatibleDC(nullptr);
            iconDC.CreateCompatibleDC(nullptr);
            CBitmap* pOldStrip = stripDC.SelectObject(&strip);
            HGDIOBJ oldIcon = ::SelectObject(iconDC.GetSafeHdc(), info.hbmMask);
            // Left edge of the button's cell in the strip: cell 1 of the 19 pixel wide zoom
            // pictures begins at x = 19.
            const int x0 = button.cell * button.width;
            EXPECT_EQ(stripDC.GetPixel(x0, 0), RGB(255, 0, 255));
            // In an icon's mask a white pixel lets the background through and a black one shows
            // the picture.
            EXPECT_EQ(iconDC.GetPixel(0, 0), RGB(255, 255, 255)) << "the magenta corner is masked out";
            EXPECT_NE(stripDC.GetPixel(x0 + 4, 5), RGB(255, 0, 255));
            EXPECT_EQ(iconDC.GetPixel(4, 5), RGB(0, 0, 0)) << "the picture is kept";
            ::SelectObject(iconDC.GetSafeHdc(), oldIcon);
            // A bitmap cannot be deleted while it is selected into a device context, so both are
            // taken out before the handles are released.
            stripDC.SelectObject(pOldStrip);
            ::DeleteObject(info.hbmColor);
            ::DeleteObject(info.hbmMask);
        }
        // One preview, a real export measured and named.
        EXPECT_EQ(dialog.GetShownCount(), 1);
        // The button of the layout in use is disabled.
        EXPECT_FALSE(Enabled(hwnd, IDC_EXPORT_ONE));
        EXPECT_GT(dialog.GetCurrentFileSize(), 0);
        EXPECT_EQ(dialog.Caption(0).Left(27), CString(L"Portable Network Graphics: "));
        // 2 by 1 inches at 96 dpi.
        EXPECT_EQ(dialog.GetImage(0)->GetBounds(), CRect(0, 0, 192, 96));
        // Two previews: the second a copy of the first.
        Click(hwnd, IDC_EXPORT_TWO);
        EXPECT_EQ(dialog.GetShownCount(), 2);
        EXPECT_EQ(dialog.GetInitialisedCount(), 2);
        EXPECT_TRUE(dialog.GetPreview(1)->IsWindowVisible());
        EXPECT_EQ(dialog.GetImage(1)->GetFileSize(), dialog.GetImage(0)->GetFileSize());
        // Four: 2 copies 0 and 3 copies 1, in a grid of two columns.
        Click(hwnd, IDC_EXPORT_FOUR);
        EXPECT_EQ(dialog.GetShownCount(), 4);
        CRect r0, r1, r2, r3;
        dialog.GetPreview(0)->GetWindowRect(&r0);
        dialog.GetPreview(1)->GetWindowRect(&r1);
        dialog.GetPreview(2)->GetWindowRect(&r2);
        dialog.GetPreview(3)->GetWindowRect(&r3);
        // Slots run down the columns: 0 and 1 are on the left, 2 and 3 on the right, each pair
        // from top to bottom. The two-preview layout shows one such pair.
        EXPECT_EQ(r1.left, r0.left);
        EXPECT_GT(r1.top, r0.bottom);
        EXPECT_GT(r2.left, r0.right);
        EXPECT_EQ(r2.top, r0.top);
        EXPECT_EQ(r3.top, r1.top);
        // A click on preview 3 makes it current; "2" then shows 2 and 3.
        MouseClick(*dialog.GetPreview(3), CPoint(5, 5));
        EXPECT_EQ(dialog.GetCurrentSlot(), 3);
        Click(hwnd, IDC_EXPORT_TWO);
        EXPECT_TRUE(dialog.GetPreview(2)->IsWindowVisible());
        EXPECT_TRUE(dialog.GetPreview(3)->IsWindowVisible());
        EXPECT_FALSE(dialog.GetPreview(0)->IsWindowVisible());
        // Zoom in to 16:1, where "Zoom in" gives up, and out to 1:16.
        for (int i = 0; i < 20; ++i)
            Click(hwnd, IDC_EXPORT_ZOOM_IN);
        // Fifteen steps lead from 1:1 to 16:1. The remaining clicks must leave the zoom at its
        // upper end.
        EXPECT_EQ(dialog.GetZoom(), 16000);
        EXPECT_EQ(Text(hwnd, IDC_EXPORT_ZOOM_TEXT), CString(L"16:1"));
        EXPECT_FALSE(Enabled(hwnd, IDC_EXPORT_ZOOM_IN));
        EXPECT_EQ(dialog.GetPreview(3)->GetZoom(), 16000);
        // At 16:1 a drag on the current preview pans all four: the open hand
        // over it, the closed hand while it moves; the arrow over another.
        CExportPreviewWnd& current = *dialog.GetPreview(3);
        const CPoint before = current.GetCentre();
        // Clears the cursor before asking, so that a preview that sets none gives null and not the
        // cursor of the previous question.
        const auto cursorOver = [](CWnd& preview) {
            ::SetCursor(nullptr);
            preview.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(preview.GetSafeHwnd()),
                                MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            return ::GetCursor();
        };
        // The program's own hands (resources 456 and 455), not the system's.
        HCURSOR open = CExportPreviewWnd::HandCursor(false), closed = CExportPreviewWnd::HandCursor(true);
        for (UINT id : { IDC_EXPORT_HAND_OPEN, IDC_EXPORT_HAND_CLOSED })
            EXPECT_NE(::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id)), nullptr) << id;
        for (HCURSOR hand : { open, closed }) {
            EXPECT_NE(hand, ::LoadCursor(nullptr, IDC_HAND));
            EXPECT_NE(hand, ::LoadCursor(nullptr, IDC_SIZEALL));
        }
        EXPECT_NE(open, closed);
        EXPECT_EQ(cursorOver(current), open);
        EXPECT_NE(cursorOver(*dialog.GetPreview(2)), open);
        current.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
        // The closed hand appears with the press itself, before the mouse has moved.
        EXPECT_EQ(::GetCursor(), closed);
        current.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(24, 40));
        EXPECT_EQ(cursorOver(current), closed);
        current.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(24, 40));
        EXPECT_EQ(cursorOver(current), open);
        // The drag goes from x = 40 to x = 24. At 16:1 those 16 screen pixels are one pixel of the
        // picture, and pulling the picture to the left moves the centre to the right.
        EXPECT_EQ(current.GetCentre().x, before.x + 1);
        EXPECT_EQ(dialog.GetPreview(2)->GetCentre(), current.GetCentre());
        for (int i = 0; i < 40; ++i)
            Click(hwnd, IDC_EXPORT_ZOOM_OUT);
        // Thirty steps lie between 16:1 and 1:16, fifteen on each side of 1:1, so 40 clicks reach
        // the lower end with some to spare.
        EXPECT_EQ(dialog.GetZoom(), 62);
        EXPECT_EQ(Text(hwnd, IDC_EXPORT_ZOOM_TEXT), CString(L"1:16"));
        EXPECT_FALSE(Enabled(hwnd, IDC_EXPORT_ZOOM_OUT));
        EXPECT_TRUE(Enabled(hwnd, IDC_EXPORT_ZOOM_IN));
        Click(hwnd, IDCANCEL);
        return IDCANCEL;
    });
}

TEST_F(ExportOptimizer, FormatPageGifColoursAndPngTransparency)
{
    Place(CRect(0, 0, 72000, 72000));
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"png");
    Run(options, [&](CExportOptionsDialog& dialog) {
        HWND page = Page(dialog, 0);
        CExportOptionsPage& format = dialog.GetFormatPage();
        const std::vector<int>& formats = format.GetFormats();
        // A drawing offers no animation filter.
        EXPECT_EQ(std::count(formats.begin(), formats.end(), FilterOf(L"gif", true)), 0);
        // PNG at 32 bits: transparency ticked and not to be changed; at 8
        // bits it can be, and its dithering follows it.
        Click(page, IDC_EXPORT_DEPTH_32);
        EXPECT_TRUE(Checked(page, IDC_EXPORT_TRANSPARENCY));
        EXPECT_FALSE(Enabled(page, IDC_EXPORT_TRANSPARENCY));
        Click(page, IDC_EXPORT_DEPTH_8);
        EXPECT_TRUE(Enabled(page, IDC_EXPORT_TRANSPARENCY));
        EXPECT_TRUE(Checked(page, IDC_EXPORT_TRANSPARENCY));
        EXPECT_TRUE(Enabled(page, IDC_EXPORT_TDITHER));
        Click(page, IDC_EXPORT_TRANSPARENCY);
        // The click reaches the working record at once, without OK. The tests read the records of
        // the open dialog for this reason.
        EXPECT_EQ(dialog.GetWorkingRecord(0).m_bTransparent, 0);
        EXPECT_FALSE(Enabled(page, IDC_EXPORT_TDITHER));
        const LONGLONG eightBits = dialog.GetCurrentFileSize();
        EXPECT_GT(eightBits, 0);
        // GIF: no depths, a list of colours instead.
        const auto gif = std::find(formats.begin(), formats.end(), FilterOf(L"gif")) - formats.begin();
        // An entry of the combo box is a position in GetFormats, not a filter index, because
        // filters that do not suit the document are left out of the list.
        ChooseInCombo(page, IDC_EXPORT_FORMAT, int(gif));
        CExportOptions& record = dialog.GetWorkingRecord(0);
        EXPECT_EQ(record.m_nFilterIndex, FilterOf(L"gif"));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page, IDC_EXPORT_DEPTH_GROUP)));
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, IDC_EXPORT_COLOURS)));
        EXPECT_TRUE(dialog.Caption(0).Find(L"CompuServe GIF: ") == 0);
        struct Typed {
            const wchar_t* text;
            int colours, depth;
        };
        Click(page, IDC_EXPORT_OPTIMIZED);
        // 300 is cut to the 256 colours a GIF can hold. The list ends with 16 so that the change
        // to the web-safe palette below starts from a known count.
        for (const Typed& t : { Typed { L"300", 256, 8 }, Typed { L"3", 3, 4 }, Typed { L"2", 2, 1 }, Typed { L"16", 16, 4 } }) {
            Type(page, IDC_EXPORT_COLOURS, t.text);
            ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_EXPORT_COLOURS, CBN_EDITCHANGE), 0);
            // The count is taken a second after the typing stops.
            ::SendMessageW(page, WM_TIMER, CExportOptionsPage::kColourTimer, 0);
            EXPECT_EQ(record.m_nNumColours, t.colours) << Narrow(t.text);
            EXPECT_EQ(record.m_nBitDepth, t.depth) << Narrow(t.text);
        }
        // Switching to the web-safe palette snaps 16 colours to 16 and offers 2, 16, 256.
        Click(page, IDC_EXPORT_WEB_SAFE);
        // Three entries, where the optimised palette offers eight.
        EXPECT_EQ(::SendDlgItemMessageW(page, IDC_EXPORT_COLOURS, CB_GETCOUNT, 0, 0), 3);
        // Ordered dithering needs the web-safe palette: optimised turns it into error diffusion.
        Click(page, IDC_EXPORT_DITHER_ORDERED);
        EXPECT_EQ(record.m_nDither, CExportOptions::DitherOrdered);
        Click(page, IDC_EXPORT_OPTIMIZED);
        EXPECT_EQ(record.m_nDither, CExportOptions::DitherErrorDiffusion);
        EXPECT_FALSE(Enabled(page, IDC_EXPORT_DITHER_ORDERED));
        // Every record shown here flattens onto white.
        EXPECT_EQ(record.m_bMatte, 1);
        EXPECT_EQ(record.m_matteColour, RGB(255, 255, 255));
        return IDCANCEL;
    });
}

TEST_F(ExportOptimizer, SizePageWidthGivesTheResolutionAndReachesEveryPreview)
{
    // An area 2 inches wide and 1 high.
    doc->GetSpread(0)->GetPage(0)->SetRect(CRect(0, 0, 144000, 72000));
    Place(CRect(0, 0, 144000, 72000));
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"png");
    Run(options, [&](CExportOptionsDialog& dialog) {
        Click(dialog.GetSafeHwnd(), IDC_EXPORT_TWO);
        HWND page = Page(dialog, 1);
        Type(page, IDC_EXPORT_WIDTH, L"500");
        // 500 pixels over 2 inches give 250 dpi, and the height follows as 1 inch at 250 dpi.
        EXPECT_DOUBLE_EQ(dialog.GetSizePage().GetResolution(), 250.0);
        EXPECT_EQ(Text(page, IDC_EXPORT_DPI), CString(L"250"));
        EXPECT_EQ(Text(page, IDC_EXPORT_HEIGHT), CString(L"250"));
        for (int slot : { 0, 1 }) {
            EXPECT_EQ(dialog.GetWorkingRecord(slot).m_nResolution, 250) << slot;
            EXPECT_EQ(dialog.GetImage(slot)->GetBounds(), CRect(0, 0, 500, 250)) << slot;
        }
        // The new size goes into the records of all formats, not just those on show, so a change
        // of format keeps it.
        for (const CExportOptions& record : dialog.GetRecords())
            EXPECT_EQ(record.m_nWidth, 500);
        // Nothing selected: only the whole page can be chosen; no web objects.
        EXPECT_FALSE(Enabled(page, IDC_EXPORT_SELECTED_OBJECTS));
        EXPECT_FALSE(Enabled(page, IDC_EXPORT_SLICES));
        return IDCANCEL;
    });
}

TEST_F(ExportOptimizer, EachRegionMeasuresItsOwnArea)
{
    doc->GetSpread(0)->GetPage(0)->SetRect(CRect(0, 0, 144000, 72000));
    CBaseDo* square = Place(CRect(0, 0, 36000, 36000));
    Place(CRect(72000, 0, 144000, 72000));
    Kernel::CPtr<CImageSliceDo> slice(new CImageSliceDo(CRect(90000, 0, 100000, 10000)));
    // The slice goes on the web layer and lies at x from 90000, outside the square that ends at
    // 36000. Only an area that covers the whole page can contain it.
    doc->GetSpread(0)->AddObject(slice.Get(), doc->GetSpread(0)->GetWebLayer());
    CBaseDoVector selected;
    selected.emplace_back(square);
    view->SetSelection(selected, 0, true);
    PumpMessages(theApp);
    // Starts from the whole page, whatever region an earlier test has stored.
    Registry().SetInt(L"Preferences", L"Export Selected Region", 0);
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"png");
    Run(options, [&](CExportOptionsDialog& dialog) {
        HWND page = Page(dialog, 1);
        CExportOptions& record = dialog.GetWorkingRecord(0);
        struct Region {
            int id;
            int region;
            bool slices;
        };
        // The page holds the slice; the square's box holds none.
        for (const Region& r : { Region { IDC_EXPORT_SELECTED_OBJECTS, 2, false }, Region { IDC_EXPORT_SELECTED_REGION, 1, false },
                                 Region { IDC_EXPORT_WHOLE_PAGE, 0, true } }) {
            EXPECT_TRUE(Enabled(page, r.id));
            Click(page, r.id);
            EXPECT_EQ(record.m_nExportArea, r.region);
            EXPECT_EQ(dialog.GetSizePage().GetArea().slices, r.slices) << r.region;
            EXPECT_EQ(Enabled(page, IDC_EXPORT_SLICES), r.slices) << r.region;
            const CRect extent = dialog.GetSizePage().GetArea().extent;
            // Pixels at 96 dpi, rounded to the nearest by adding half an inch before dividing by
            // an inch. For the page that is (144000 * 96 + 36000) / 72000 = 192.
            EXPECT_EQ(record.m_nWidth, (extent.Width() * 96 + 36000) / 72000) << r.region;
            EXPECT_EQ(dialog.GetImage(0)->GetBounds().Width(), record.m_nWidth) << r.region;
        }
        EXPECT_EQ(record.m_nWidth, 192);
        Click(page, IDC_EXPORT_SELECTED_OBJECTS);
        Click(dialog.GetSafeHwnd(), IDOK);
        return IDOK;
    });
    // A region other than the whole page is kept for the next time.
    EXPECT_EQ(options.m_nExportArea, 2);
    // Stored for the next dialog; the opposite case, the whole page, leaves the stored value
    // alone.
    EXPECT_EQ(Registry().GetInt(L"Preferences", L"Export Selected Region", 0), 2);
}

TEST_F(ExportOptimizer, OkKeepsTheSettingsAndExportWritesAWebPageOnlyForItsObjects)
{
    Place(CRect(0, 0, 72000, 72000));
    // A stored region that differs from the whole page, so that the check at the end can tell
    // "left alone" from "overwritten with 0".
    Registry().SetInt(L"Preferences", L"Export Selected Region", 1);
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"bmp");
    const INT_PTR result = Run(options, [&](CExportOptionsDialog& dialog) {
        HWND page = Page(dialog, 0);
        Click(page, IDC_EXPORT_DEPTH_24);
        CExportOptions& record = dialog.GetWorkingRecord(0);
        // Both wishes are put straight into the record, although the drawing has neither slices
        // nor hotspots. Export has to drop them against what the area really holds.
        record.m_bImageSlices = 1;
        record.m_bImageMaps = 1;
        Click(dialog.GetSafeHwnd(), IDC_EXPORT_EXPORT);
        return dialog.GetSafeHwnd() != nullptr ? INT_PTR(CExportOptionsDialog::ResultExport) : IDCANCEL;
    });
    EXPECT_EQ(result, CExportOptionsDialog::ResultExport);
    // No slices or hotspots in the drawing: no web page.
    EXPECT_EQ(options.m_bImageSlices, 0);
    EXPECT_EQ(options.m_bImageMaps, 0);
    EXPECT_EQ(options.m_bHtmlPage, 0);
    EXPECT_EQ(options.m_nBitDepth, 24);
    EXPECT_EQ(Registry().GetInt(L"ExportOptionsBmp", L"BitDepth", 0), 24);
    // The filter used last is remembered by its index.
    EXPECT_EQ(Registry().GetInt(L"Import/Export", L"LastGraphicExport", -1), FilterOf(L"bmp"));
    // The whole page was chosen: the stored region stays.
    EXPECT_EQ(Registry().GetInt(L"Preferences", L"Export Selected Region", 0), 1);

    // With an image slice in the drawing the page is wanted.
    Kernel::CPtr<CImageSliceDo> slice(new CImageSliceDo(CRect(0, 0, 36000, 36000)));
    // Now there is a slice but still no hotspot: the slices stay, the image map is dropped, and
    // the slices alone are enough for a web page.
    doc->GetSpread(0)->AddObject(slice.Get(), doc->GetSpread(0)->GetWebLayer());
    Run(options, [&](CExportOptionsDialog& dialog) {
        CExportOptions& record = dialog.GetWorkingRecord(0);
        EXPECT_TRUE(dialog.GetSizePage().GetArea().slices);
        record.m_bImageSlices = 1;
        record.m_bImageMaps = 1;
        Click(dialog.GetSafeHwnd(), IDC_EXPORT_EXPORT);
        return INT_PTR(CExportOptionsDialog::ResultExport);
    });
    EXPECT_EQ(options.m_bImageSlices, 1);
    EXPECT_EQ(options.m_bImageMaps, 0);
    EXPECT_EQ(options.m_bHtmlPage, 1);
}

TEST_F(ExportOptimizer, CancelPutsTheBandsBack)
{
    Place(CRect(0, 0, 72000, 72000));
    // A value different from the 12 typed later, so that putting it back can be seen.
    CPreferences::Files().SetFillBands(40);
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"wmf");
    Run(options, [&](CExportOptionsDialog& dialog) {
        HWND page = Page(dialog, 0);
        // A vector format: bands, no depths, no anti-aliasing.
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, IDC_EXPORT_BANDS)));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page, IDC_EXPORT_ANTIALIASED)));
        Type(page, IDC_EXPORT_BANDS, L"12");
        EXPECT_EQ(dialog.GetWorkingRecord(0).m_nMetafileBands, 12);
        // The edit changes the program's preference at once, not just the record. Cancel therefore
        // has something to undo outside the dialog.
        EXPECT_EQ(CPreferences::Files().GetFillBands(), 12);
        HWND size = Page(dialog, 1);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(size, IDC_EXPORT_SLICES)));
        Click(dialog.GetSafeHwnd(), IDCANCEL);
        return IDCANCEL;
    });
    EXPECT_EQ(CPreferences::Files().GetFillBands(), 40);
}

TEST_F(ExportOptimizer, PreviewFilesAreGoneAfterEachRender)
{
    Place(CRect(0, 0, 72000, 72000));
    const fs::path runtime = VnGetUserFolder(VnUserFolder::RuntimeDir);
    // Counts the files in the user's runtime folder whose names begin with "export-"; rfind with
    // position 0 finds the prefix only at the start.
    auto exports = [&runtime] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(runtime))
            count += entry.path().filename().string().rfind("export-", 0) == 0;
        return count;
    };
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"jpg");
    Run(options, [&](CExportOptionsDialog& dialog) {
        EXPECT_GT(dialog.GetCurrentFileSize(), 0);
        // The size has been measured from a file, yet none is left while the dialog is still open.
        EXPECT_EQ(exports(), 0);
        return IDCANCEL;
    });
    // The name is made fresh and the file is this user's alone.
    const CString name = CPreviewImage::MakePrivateTempFile(L"png");
    ASSERT_FALSE(name.IsEmpty());
    EXPECT_NE(name, CPreviewImage::MakePrivateTempFile(L"png"));
    ::DeleteFileW(name);
}

TEST_F(ExportOptimizer, FileExportWritesThePictureAnotherProgramReads)
{
    doc->GetSpread(0)->GetPage(0)->SetRect(CRect(0, 0, 144000, 72000));
    Place(CRect(0, 0, 144000, 72000));
    const fs::path out = g_world.root / "files" / "picture.gif";
    fs::create_directories(out.parent_path());
    g_choose = VnFromNativePath(out.string());
    // The command creates its own dialog, so Run cannot be used. The answer stays installed until
    // TearDown removes it.
    CExportOptionsDialog::SetTestAnswer([&](CExportOptionsDialog& dialog) {
        HWND page = Page(dialog, 0);
        const std::vector<int>& formats = dialog.GetFormatPage().GetFormats();
        ChooseInCombo(page, IDC_EXPORT_FORMAT,
                      int(std::find(formats.begin(), formats.end(), FilterOf(L"gif")) - formats.begin()));
        Click(page, IDC_EXPORT_OPTIMIZED);
        Type(page, IDC_EXPORT_COLOURS, L"16");
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_EXPORT_COLOURS, CBN_EDITCHANGE), 0);
        ::SendMessageW(page, WM_TIMER, CExportOptionsPage::kColourTimer, 0);
        HWND size = Page(dialog, 1);
        Type(size, IDC_EXPORT_WIDTH, L"300");
        Click(dialog.GetSafeHwnd(), IDC_EXPORT_EXPORT);
        return INT_PTR(CExportOptionsDialog::ResultExport);
    });
    CFileCt target;
    target.Bind(doc, view);
    // Runs the whole command, with the options dialog and the file dialog both answered by the
    // hooks, before it returns.
    target.OnCmdMsg(ID_FILE_EXPORT, CN_COMMAND, nullptr, nullptr);
    PumpMessages(theApp);
    ASSERT_TRUE(fs::exists(out)) << "no picture written";
    std::string described;
    // ImageMagick's identify prints the width, the height and the number of different colours.
    // Reading the file with another program shows more than that this program can read its own
    // output.
    ASSERT_EQ(TestSupport::RunProgram({ "identify", "-format", "%w %h %k", out.string() }, &described), 0);
    int width = 0, height = 0, colours = 0;
    ASSERT_EQ(std::sscanf(described.c_str(), "%d %d %d", &width, &height, &colours), 3) << described;
    EXPECT_EQ(width, 300);
    // Only the width of 300 was typed; the page is twice as wide as high, which gives 150.
    EXPECT_EQ(height, 150);
    EXPECT_LE(colours, 16) << described;
    EXPECT_GE(colours, 2) << described;
    EXPECT_EQ(Registry().GetInt(L"Import/Export", L"LastGraphicExport", -1), FilterOf(L"gif"));
    // Both sides go through the same conversions, so the folder is compared in one form of
    // writing.
    EXPECT_EQ(Narrow(Registry().GetString(L"Directories", L"GraphicExportDir", L"")),
              Narrow(CString(VnFromNativePath(out.parent_path().string()).c_str())));
}

// Export Animation: offered for an animation with something in it, not for
// a drawing; the animated GIF holds every frame with its duration, repeats
// as the animation says, and has its web page beside it when asked.
TEST_F(ExportOptimizer, ExportAnimationWritesEveryFrameWithItsDelay)
{
    CFileCt drawingTarget;
    drawingTarget.Bind(doc, view);
    Place(CRect(0, 0, 36000, 36000));
    bool enabled = true;
    // Stands in for a menu item and records the state the command handler asks for. It sets
    // m_bEnableChanged as the base class does, the sign that a handler has answered.
    struct CRecordUI : CCmdUI {
        bool* pEnabled;
        void Enable(BOOL on) override { *pEnabled = on != FALSE; m_bEnableChanged = TRUE; }
    } probe;
    probe.pEnabled = &enabled;
    probe.m_nID = ID_FILE_EXPORT_ANIMATION;
    drawingTarget.OnCmdMsg(ID_FILE_EXPORT_ANIMATION, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    EXPECT_FALSE(enabled);

    theApp.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_NEW_ANIMATION);
    PumpMessages(theApp);
    CVectrineDoc* animation = nullptr;
    CVNTemplate* pTemplate = theApp.GetDocTemplate();
    // The fixture's drawing is open as well, so the new document is found by being an animation
    // and not by its place in the list.
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
        if (auto* pDoc = dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)); pDoc->IsAnimation())
            animation = pDoc;
    ASSERT_NE(animation, nullptr);
    POSITION at = animation->GetFirstViewPosition();
    auto* animationView = at ? dynamic_cast<CVectrineView*>(animation->GetNextView(at)) : nullptr;
    ASSERT_NE(animationView, nullptr);
    CSpread* spread = animation->GetSpread(0);
    // Each frame is a layer of the spread; layers are added until there are at least three,
    // however many a new animation starts with.
    while (spread->GetFrameCount() < 3)
        spread->AddLayer(new CLayer(L"Frame"));
    const COLORREF colours[] = { RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255) };
    for (int i = 0; i < 3; ++i) {
        CLayer* pFrame = spread->GetLayer(spread->GetLayerIndexOfFrame(i));
        // Durations of 10, 20 and 30 make each frame recognisable in the file, and a frame out of
        // order would show.
        pFrame->SetFrameDuration(10 * (i + 1));
        Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(i * 36000, 0, i * 36000 + 36000, 36000));
        object->SetFill(QuarnGDI::CFillSolid(colours[i]), false, false);
        spread->AddObject(object.Get(), pFrame);
    }
    // The second value is the number of repeats; the first is passed back as it was.
    animation->GetAnimationInfo().SetValues(animation->GetAnimationInfo().GetFirstValue(), 3);
    CFileCt target;
    target.Bind(animation, animationView);
    // Set to the opposite of what is expected, as before the first question, so that a handler
    // that says nothing fails the check.
    enabled = false;
    target.OnCmdMsg(ID_FILE_EXPORT_ANIMATION, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    EXPECT_TRUE(enabled);

    const fs::path out = g_world.root / "files" / "frames.gif";
    fs::create_directories(out.parent_path());
    // With an older file removed, the file found after the export must come from this run.
    fs::remove(out);
    g_choose = VnFromNativePath(out.string());
    CExportOptionsDialog::SetTestAnswer([&](CExportOptionsDialog& dialog) {
        HWND format = Page(dialog, 0);
        const std::vector<int>& formats = dialog.GetFormatPage().GetFormats();
        const auto found = std::find(formats.begin(), formats.end(), FilterOf(L"gif", true));
        EXPECT_NE(found, formats.end());
        ChooseInCombo(format, IDC_EXPORT_FORMAT, int(found - formats.begin()));
        Click(dialog.GetSafeHwnd(), IDC_EXPORT_EXPORT);
        return INT_PTR(CExportOptionsDialog::ResultExport);
    });
    target.OnCmdMsg(ID_FILE_EXPORT_ANIMATION, CN_COMMAND, nullptr, nullptr);
    PumpMessages(theApp);
    ASSERT_TRUE(fs::exists(out)) << "no animation written";
    // Builds one text from the delays of the frames, each followed by a comma, and the repeat
    // count of the first frame's description. Three frames and 3 repeats give "10,20,30,3"; a file
    // without a repeat count ends in "none". The 12 skips the length of "Iterations: ".
    auto delaysAndRepeats = [](const fs::path& file) {
        std::string delays, verbose;
        TestSupport::RunProgram({ "identify", "-format", "%T,", file.string() }, &delays);
        TestSupport::RunProgram({ "identify", "-verbose", file.string() + "[0]" }, &verbose);
        const size_t at = verbose.find("Iterations: ");
        return delays + (at == std::string::npos ? std::string("none") : std::to_string(std::atoi(verbose.c_str() + at + 12)));
    };
    EXPECT_EQ(delaysAndRepeats(out), "10,20,30,3");
    EXPECT_FALSE(fs::exists(fs::path(out).replace_extension(".html")));

    // The export itself: the page beside the picture when asked; nothing
    // for a drawing or a filter of still pictures.
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"gif", true);
    options.m_nFormat = CFilterRegistry::TypeGif;
    options.m_bHtmlPage = 1;
    const fs::path paged = g_world.root / "files" / "paged.gif";
    EXPECT_TRUE(WriteAnimationExport(animation, 0, options, CString(VnFromNativePath(paged.string()).c_str())));
    EXPECT_EQ(delaysAndRepeats(paged), "10,20,30,3");
    EXPECT_TRUE(fs::exists(fs::path(paged).replace_extension(".html")));
    const fs::path refused = g_world.root / "files" / "refused.gif";
    // The fixture's drawing with an animation filter, then the animation with a still filter: each
    // is refused, and neither may leave a file under the name.
    EXPECT_FALSE(WriteAnimationExport(doc, 0, options, CString(VnFromNativePath(refused.string()).c_str())));
    CExportOptions still = options;
    still.m_nFilterIndex = FilterOf(L"png");
    still.m_nFormat = CFilterRegistry::TypePng;
    EXPECT_FALSE(WriteAnimationExport(animation, 0, still, CString(VnFromNativePath(refused.string()).c_str())));
    EXPECT_FALSE(fs::exists(refused));
    // Kept under a name of its own, apart from the last filter used for drawings.
    EXPECT_EQ(Registry().GetInt(L"Import/Export", L"LastAnimationExport", -1), FilterOf(L"gif", true));
}

// Exports that cannot be written, each from File > Export as a user runs
// it: a picture, a web page with its slices and an animated picture. The
// folder chosen in the file dialog turns into a regular file before OK (the
// tests may run with every permission, so a read-only folder would not stop
// them), so the name lies under a file. Each export says so once and leaves
// the folder as it was; an animation to a name a folder holds leaves that
// folder, and an older file beside them is untouched.
TEST_F(ExportOptimizer, ExportsThatCannotBeWrittenSaySoOnceAndLeaveTheFolderAsItWas)
{
    const fs::path folder = g_world.root / "failing";
    fs::remove_all(folder);
    // A folder that bears the name of a picture and is not empty, so it cannot simply be removed
    // to make room for the file.
    fs::create_directories(folder / "taken.gif" / "inside");
    // Begins as a file because each export leaves it as one; only then can the listing after an
    // export equal the one before.
    std::ofstream(folder / "going") << "a file where the chosen folder was";
    std::ofstream(folder / "kept.png") << "an older picture";
    // Relative names, with a slash after folders so that a file and a folder of one name differ.
    // They are sorted because the order in which a directory is read is not fixed.
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string() + (entry.is_directory() ? "/" : ""));
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();
    Place(CRect(0, 0, 72000, 72000));
    auto exportAs = [&](CVectrineDoc* pDoc, CVectrineView* pView, UINT command, LPCTSTR extension, bool animation,
                        bool slices, const char* name) {
        g_boxes.clear();
        // The file of the previous round becomes a real folder again, so the file dialog has a
        // folder to choose from.
        fs::remove(folder / "going");
        fs::create_directory(folder / "going");
        g_choose = VnFromNativePath((folder / "going" / name).string());
        // Swaps the folder for a file after the choice. The chosen name then has a file as its
        // parent, and creating it fails whatever permissions the user has.
        g_beforeOk = [&] {
            fs::remove_all(folder / "going");
            std::ofstream(folder / "going") << "a file where the chosen folder was";
        };
        CExportOptionsDialog::SetTestAnswer([&](CExportOptionsDialog& dialog) {
            HWND page = Page(dialog, 0);
            const std::vector<int>& formats = dialog.GetFormatPage().GetFormats();
            ChooseInCombo(page, IDC_EXPORT_FORMAT,
                          int(std::find(formats.begin(), formats.end(), FilterOf(extension, animation)) - formats.begin()));
            // Set after the format is chosen, so that it goes into the record of the format being
            // exported.
            if (slices)
                dialog.GetWorkingRecord(0).m_bImageSlices = 1;
            Click(dialog.GetSafeHwnd(), IDC_EXPORT_EXPORT);
            return INT_PTR(CExportOptionsDialog::ResultExport);
        });
        CFileCt target;
        target.Bind(pDoc, pView);
        target.OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
        PumpMessages(theApp);
        CExportOptionsDialog::SetTestAnswer(nullptr);
        // The function refers to the local folder and must not remain for another file dialog.
        g_beforeOk = nullptr;
    };

    exportAs(doc, view, ID_FILE_EXPORT, L"png", false, false, "picture.png");
    // Exactly one message: none would hide the failure, and two would report it twice.
    EXPECT_EQ(g_boxes.size(), 1u) << "picture";
    EXPECT_EQ(listing(), before) << "picture";

    Kernel::CPtr<CImageSliceDo> slice(new CImageSliceDo(CRect(0, 0, 36000, 36000)));
    doc->GetSpread(0)->AddObject(slice.Get(), doc->GetSpread(0)->GetWebLayer());
    exportAs(doc, view, ID_FILE_EXPORT, L"png", false, true, "page.png");
    EXPECT_EQ(g_boxes.size(), 1u) << "web page";
    EXPECT_EQ(listing(), before) << "web page";

    theApp.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_NEW_ANIMATION);
    PumpMessages(theApp);
    CVectrineDoc* animation = nullptr;
    for (POSITION pos = theApp.GetDocTemplate()->GetFirstDocPosition(); pos;)
        if (auto* pDoc = dynamic_cast<CVectrineDoc*>(theApp.GetDocTemplate()->GetNextDoc(pos)); pDoc->IsAnimation())
            animation = pDoc;
    ASSERT_NE(animation, nullptr);
    POSITION at = animation->GetFirstViewPosition();
    auto* animationView = at ? dynamic_cast<CVectrineView*>(animation->GetNextView(at)) : nullptr;
    ASSERT_NE(animationView, nullptr);
    Kernel::CPtr<CPolyCurveDo> square = ObjectsTest::MakeRect(CRect(0, 0, 36000, 36000));
    // Export Animation is offered only when the animation has something in it.
    animation->GetSpread(0)->AddObject(square.Get());
    exportAs(animation, animationView, ID_FILE_EXPORT_ANIMATION, L"gif", true, false, "frames.gif");
    EXPECT_EQ(g_boxes.size(), 1u) << "animation";
    EXPECT_EQ(listing(), before) << "animation";

    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"gif", true);
    options.m_nFormat = CFilterRegistry::TypeGif;
    // Calls the writer directly with a name that a folder holds. It must return false and leave
    // the folder with its content.
    EXPECT_FALSE(WriteAnimationExport(animation, 0, options, CString(VnFromNativePath((folder / "taken.gif").string()).c_str())));
    EXPECT_EQ(listing(), before) << "animation over a folder";
    // The listing compares names only, so the older picture is read to show that its content is
    // unchanged too.
    std::ifstream kept(folder / "kept.png");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "an older picture");
    fs::remove_all(folder);
}

TEST_F(ExportOptimizer, AnimationTimingReachesTheDocumentOnlyOnOkAsOneStep)
{
    theApp.m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_NEW_ANIMATION);
    PumpMessages(theApp);
    CVectrineDoc* animation = nullptr;
    CVNTemplate* pTemplate = theApp.GetDocTemplate();
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
        if (auto* pDoc = dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)); pDoc->IsAnimation())
            animation = pDoc;
    ASSERT_NE(animation, nullptr);
    CSpread* spread = animation->GetSpread(0);
    while (spread->GetFrameCount() < 3)
        spread->AddLayer(new CLayer(L"Frame"));
    Kernel::CPtr<CPolyCurveDo> object = ObjectsTest::MakeRect(CRect(0, 0, 36000, 36000));
    spread->AddObject(object.Get(), spread->GetLayer(spread->GetLayerIndexOfFrame(0)));
    // Building the frames may have left steps on the stack. With it empty, CanUndo speaks of the
    // dialog alone.
    animation->ClearCmdStack();
    const int loops = animation->GetAnimationInfo().GetSecondValue();
    const int delay = spread->GetLayer(spread->GetLayerIndexOfFrame(1))->GetFrameDuration();
    // Remembered for the end of the test, since the preference belongs to the whole program.
    const BOOL onion = CPreferences::Layers().IsOnionSkinning();
    CPreferences::Layers().SetOnionSkinning(TRUE);
    const std::vector<BYTE> before = Form(*animation);
    // The same edits run twice, ended once with Cancel and once with OK, so the two outcomes
    // differ by the button alone. While the dialog is open, onion skinning is off, and it comes
    // back after Cancel.
    auto edit = [&](CExportOptionsDialog& dialog, int end) {
        EXPECT_FALSE(CPreferences::Layers().IsOnionSkinning());
        HWND page = Page(dialog, 2);
        CExportAnimationPage& frames = *dialog.GetAnimationPage();
        // "previous" from the first frame goes to the last; "next" from the last to the first.
        Click(page, IDC_EXPORT_FIRST_FRAME);
        Click(page, IDC_EXPORT_PREVIOUS_FRAME);
        EXPECT_EQ(frames.GetCurrentFrame(), frames.GetFrameCount() - 1);
        Click(page, IDC_EXPORT_NEXT_FRAME);
        EXPECT_EQ(frames.GetCurrentFrame(), 0);
        // The record follows the page's frame, so the preview and its caption show the frame being
        // edited.
        EXPECT_EQ(dialog.GetWorkingRecord(0).m_nFrame, 0);
        EXPECT_TRUE(dialog.Caption(0).Find(L", frame 0: ") > 0) << Narrow(dialog.Caption(0));
        Click(page, IDC_EXPORT_NEXT_FRAME);
        Type(page, IDC_EXPORT_DURATION, L"25");
        // The number typed is a tenth of the stored duration: 25 becomes 250.
        EXPECT_EQ(frames.GetDelay(1), 250);
        Click(page, IDC_EXPORT_LOOP_TIMES);
        Type(page, IDC_EXPORT_LOOP, L"1500");
        // The loop count is kept from 0 to 999. 1500 is cut to 999; -3 and an empty edit both give
        // 0.
        EXPECT_EQ(frames.GetLoopCount(), 999);
        Type(page, IDC_EXPORT_LOOP, L"-3");
        EXPECT_EQ(frames.GetLoopCount(), 0);
        Type(page, IDC_EXPORT_LOOP, L"");
        EXPECT_EQ(frames.GetLoopCount(), 0);
        Type(page, IDC_EXPORT_LOOP, L"7");
        // Play needs an animation filter.
        EXPECT_FALSE(Enabled(page, IDC_EXPORT_PLAY));
        // Nothing reaches the document while the dialog is open.
        EXPECT_EQ(spread->GetLayer(spread->GetLayerIndexOfFrame(1))->GetFrameDuration(), delay);
        Click(dialog.GetSafeHwnd(), end);
        return INT_PTR(end);
    };
    CExportOptions options;
    options.m_nFilterIndex = FilterOf(L"png");
    Run(options, [&](CExportOptionsDialog& dialog) { return edit(dialog, IDCANCEL); }, animation);
    // Cancel leaves the spreads byte for byte as they were, and no step to undo.
    EXPECT_EQ(Form(*animation), before);
    EXPECT_EQ(animation->GetAnimationInfo().GetSecondValue(), loops);
    EXPECT_FALSE(animation->GetCmdStack().CanUndo(0));
    EXPECT_TRUE(CPreferences::Layers().IsOnionSkinning());

    // An animation filter plays the frames in the current preview, on the
    // page's timer; Stop and the dialog's end stop it.
    CExportOptions gif;
    gif.m_nFilterIndex = FilterOf(L"gif", true);
    Run(gif, [&](CExportOptionsDialog& dialog) {
        HWND page = Page(dialog, 2);
        CExportAnimationPage& frames = *dialog.GetAnimationPage();
        EXPECT_TRUE(Enabled(page, IDC_EXPORT_PLAY));
        EXPECT_FALSE(Enabled(page, IDC_EXPORT_STOP));
        Click(page, IDC_EXPORT_PLAY);
        EXPECT_TRUE(frames.IsPlaying());
        EXPECT_TRUE(Enabled(page, IDC_EXPORT_STOP));
        // The frame buttons are locked while the timer moves through the frames.
        EXPECT_FALSE(Enabled(page, IDC_EXPORT_NEXT_FRAME));
        EXPECT_EQ(dialog.Caption(0).Right(12), CString(L"size unknown"));
        // Timer messages are sent by hand, so the test does not wait for real time. A frame may
        // stay for several ticks, so the loop stops as soon as the first frame is left and gives
        // up after 11.
        for (int tick = 0; tick < 11 && frames.GetCurrentFrame() == 0; ++tick)
            ::SendMessageW(page, WM_TIMER, CExportAnimationPage::kPlayTimer, 0);
        EXPECT_EQ(frames.GetCurrentFrame(), 1);
        // A frame that is played is drawn without being written to a file. It has bounds but a
        // size of 0, which the caption shows as unknown.
        EXPECT_EQ(dialog.GetImage(0)->GetFileSize(), 0);
        EXPECT_GT(dialog.GetImage(0)->GetBounds().Width(), 0);
        Click(page, IDC_EXPORT_STOP);
        EXPECT_FALSE(frames.IsPlaying());
        EXPECT_TRUE(Enabled(page, IDC_EXPORT_PLAY));
        // Started again so that Cancel meets a running animation and has to stop it.
        Click(page, IDC_EXPORT_PLAY);
        Click(dialog.GetSafeHwnd(), IDCANCEL);
        EXPECT_FALSE(frames.IsPlaying());
        return IDCANCEL;
    }, animation);
    EXPECT_EQ(Form(*animation), before);

    Run(options, [&](CExportOptionsDialog& dialog) { return edit(dialog, IDOK); }, animation);
    EXPECT_EQ(spread->GetLayer(spread->GetLayerIndexOfFrame(1))->GetFrameDuration(), 250);
    EXPECT_EQ(animation->GetAnimationInfo().GetSecondValue(), 7);
    ASSERT_TRUE(animation->GetCmdStack().CanUndo(0));
    // A single undo brings back both the duration and the loop count, and nothing is left to undo
    // after it: OK has put both changes into one step.
    animation->GetCmdStack().Undo();
    EXPECT_EQ(spread->GetLayer(spread->GetLayerIndexOfFrame(1))->GetFrameDuration(), delay);
    EXPECT_EQ(animation->GetAnimationInfo().GetSecondValue(), loops);
    EXPECT_FALSE(animation->GetCmdStack().CanUndo(0));
    // The following tests find the preference as it was before this one.
    CPreferences::Layers().SetOnionSkinning(onion);
}
