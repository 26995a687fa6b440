/*
 * Runs print jobs of small drawings into a temporary folder and reads the results back, mostly
 * with outside PDF and PostScript programs. A test shapes the document and the property sheet,
 * hands both to an engine whose file question has a fixed answer, then checks the files left,
 * their pages or pixels, and the progress log. Other tests call the PostScript setup, file naming
 * and imposition directly. The application's main window, the message box hook and the search path
 * belong to the whole process, so a test that changes them puts them back before it ends.
 */
#include "../../model/CoreTestSupport.h"
#include "../../model/objects/ObjectsTestSupport.h"

#include "model/settings/Preferences.h"
#include "model/document/Page.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "dialogs/files/PrintPropertySheet.h"
#include "model/selection/Selection.h"
#include "model/document/VnDocPrintInfo.h"
#include "view/print/PrintEngine.h"
#include "view/print/PrintingDialog.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/PrinterRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnUiGdi/Imposition.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <afxwin.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <regex>

namespace {

// MFC expects one application object in the process. Two tests hang a frame on its m_pMainWnd and
// check that the job leaves that frame enabled.
CWinApp theApp(L"PrintTest");

// Letter paper in tenths of a millimetre; its pages are 612 x 792 points.
constexpr int kLetterWidth = 2159, kLetterHeight = 2794;
// Document units are thousandths of a point, so 72000 make an inch and 612000 are 8.5 inches.
constexpr int kPageWidth = 612000, kPageHeight = 792000;

// Prints a given document into files the test names.
class CTestPrintEngine : public CPrintEngine
{
public:
    // The document is borrowed: it has to outlive the engine.
    explicit CTestPrintEngine(CVectrineDoc* pDoc) : m_pDoc(pDoc) {}
    CVectrineDoc* GetPrintDocument() override { return m_pDoc; }
    BOOL AskPrintFile(CString& path, BOOL bPostscript) override
    {
        // Noted before the answer is given, so a test can tell which kind of file the engine
        // wanted.
        m_askedPostscript = bPostscript != FALSE;
        path = m_answer;
        // An empty answer acts as a dismissed dialog, which is how one test ends a job before it
        // starts.
        return !m_answer.IsEmpty();
    }
    CString m_answer;
    bool m_askedPostscript { false };

private:
    CVectrineDoc* m_pDoc;
};

// Presses the progress dialog's Cancel when the job first lets messages through.
class CCancelWnd : public CWnd
{
public:
    // The message is posted before the job starts and waits in the queue, so it arrives only once
    // the job handles messages, with the progress dialog expected to be up.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 1) {
            m_sawDialog = CPrintingDialog::GetCurrent() != nullptr;
            // Without a dialog nothing is pressed and m_sawDialog stays false, which the test
            // reports. SendMessage returns after the dialog has handled the command, so the cancel
            // is in place when the job goes on.
            if (m_sawDialog)
                CPrintingDialog::GetCurrent()->SendMessage(WM_COMMAND, IDCANCEL);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool m_sawDialog { false };
};

// Holds a letter-size document, a sheet set to print to a file at 300 dots an inch on letter
// paper, and a folder of its own for the output. Tests change only the settings they are about.
class PrintEngineTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_doc = std::make_unique<CVectrineDoc>();
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(kPageWidth, kPageHeight));
        m_doc->SetDocModel(model);
        m_doc->SetTitle(L"Plan");
        m_sheet.SetPaper(kLetterWidth, kLetterHeight);
        // The trapping test counts on this value: it converts document units to dots at 300 an
        // inch.
        m_sheet.SetResolution(300);
        m_sheet.SetPrintTo(CPrintPropertySheet::ToFile);
    }
    void TearDown() override
    {
        m_doc.reset();
        CoreTest::TearDown();
    }

    // Pages of one rectangle each, lower down the page for later pages, so
    // that every page looks different.
    void MakePages(int count)
    {
        // A new document already has one page, so only the missing ones are inserted. A failed
        // assertion here leaves this helper but not the test that called it.
        if (count > 1) {
            ASSERT_TRUE(m_doc->InsertPages(1, count - 1));
        }
        for (int id = 0; id < count; ++id) {
            // Page ids count from 0. The spread and the rectangle are both looked up by page,
            // because objects are placed in the coordinates of the spread.
            const int spread = m_doc->GetDocModel().GetSpreadIdForPageId(id);
            const CRect page = m_doc->GetDocModel().GetPageRect(id);
            // Each rectangle spans 1 to 4 inches across. Page id 0 has it 1 to 2 inches down, page
            // id 1 has it 2 to 3 inches down, and so on by an inch.
            const CRect r(page.left + 72000, page.top + 72000 + id * 72000, page.left + 288000, page.top + 144000 + id * 72000);
            m_doc->GetSpread(spread)->AddObject(ObjectsTest::MakeRect(r, 3600).Get());
        }
    }

    // This form of the path goes to outside programs and the standard library; PathOf gives the
    // form that the engine and the bitmap classes take.
    std::string Native(const char* name) const { return m_folder.Native(name); }
    CString PathOf(const char* name) const { return Win(m_folder.Native(name)); }

    // What pdfinfo says of a file: its page count and page size line.
    static std::pair<int, std::string> PdfInfo(const std::string& path)
    {
        std::string output;
        // A count of -1 stands for a failed run or output without a page line, so it cannot be
        // mistaken for a real count.
        if (TestSupport::RunProgram({ "pdfinfo", path }, &output) != 0)
            return { -1, "" };
        std::smatch m;
        int pages = -1;
        std::string size;
        if (std::regex_search(output, m, std::regex("Pages:\\s+(\\d+)")))
            pages = std::stoi(m[1]);
        // The match ends at the unit, so a paper name that pdfinfo puts after it is left out.
        if (std::regex_search(output, m, std::regex("Page size:\\s+([0-9.]+ x [0-9.]+) pts")))
            size = m[1];
        return { pages, size };
    }

    // Turns the engine's wide strings into narrow ones, in log order, so a whole log can be
    // compared with a literal list.
    std::vector<std::string> Progress(const CTestPrintEngine& engine) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < engine.GetProgressLog().GetSize(); ++i)
            texts.emplace_back(CStringA(engine.GetProgressLog()[i]).GetString());
        return texts;
    }

    std::unique_ptr<CVectrineDoc> m_doc;
    CPrintPropertySheet m_sheet;
    TestSupport::TempFolder m_folder;
};

TEST_F(PrintEngineTest, AFilePrintHasOneLetterPagePerPage)
{
    ASSERT_TRUE(TestSupport::HasProgram("pdfinfo"));
    MakePages(3);
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("plan.pdf");
    EXPECT_TRUE(engine.Print(m_sheet, nullptr));
    // The sheet was not set up for a PostScript printer, so the file asked for is a PDF.
    EXPECT_FALSE(engine.m_askedPostscript);
    const auto [pages, size] = PdfInfo(Native("plan.pdf"));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(size, "612 x 792");
    EXPECT_EQ(Progress(engine), (std::vector<std::string> { "Page 1 of 3", "Page 2 of 3", "Page 3 of 3" }));
}

TEST_F(PrintEngineTest, PrintedPagesLookLikeTheSpreadsDrawnAtThatResolution)
{
    ASSERT_TRUE(TestSupport::HasProgram("pdftoppm"));
    MakePages(2);
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("look.pdf");
    engine.Print(m_sheet, nullptr);
    // At 72 dots an inch a pixel is a point, so the page comes out at 612 x 792. Only page 2 is
    // drawn, and pdftoppm puts the page number in the name, hence look-2.png.
    ASSERT_EQ(TestSupport::RunProgram({ "pdftoppm", "-r", "72", "-png", "-f", "2", "-l", "2", Native("look.pdf"),
                                        Native("look") }),
              0);
    QuarnGDI::CLtBitmap printed;
    ASSERT_TRUE(printed.Load(PathOf("look-2.png")));
    // The loops below read both bitmaps at the same positions, so the sizes must agree before any
    // pixel is compared.
    ASSERT_EQ(printed.Width(), 612);
    ASSERT_EQ(printed.Height(), 792);

    // The second page drawn straight from its spread at 72 dpi.
    QuarnGDI::CBitmapRC view;
    const CRect page = m_doc->GetDocModel().GetPageRect(1);
    // Using the page's own rectangle as the bitmap's area maps 1000 units to a pixel and puts the
    // page's corner at 0, 0, as in the printed picture.
    ASSERT_TRUE(view.Create(612, 792, &page));
    // The bitmap needs a white ground to stand for the paper, since only the layers are drawn onto
    // it.
    view.Clear(RGB(255, 255, 255));
    {
        // The stack is closed before the bitmap is read.
        QuarnGDI::CRenderContextStack stack(&view);
        m_doc->GetSpread(m_doc->GetDocModel().GetSpreadIdForPageId(1))->Render(stack, CSpread::DrawFlagLayers);
    }
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    printed.Save(CString((std::string(VN_TEST_OUTPUT) + "/printed-page-2.png").c_str()));
    view.GetBitmap()->Save(CString((std::string(VN_TEST_OUTPUT) + "/drawn-page-2.png").c_str()));
    long long difference = 0, distant = 0;
    for (int y = 0; y < 792; ++y)
        for (int x = 0; x < 612; ++x) {
            // The difference of a pixel is that of its worst colour channel, from 0 to 255; the
            // alpha byte is left out.
            const DWORD a = printed.GetPixel(x, y), b = view.GetBitmap()->GetPixel(x, y);
            int d = 0;
            for (int shift : { 0, 8, 16 })
                d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            difference += d;
            distant += d > 64;
        }
    // Edges may differ by anti-aliasing; the shapes themselves may not.
    EXPECT_LT(double(difference) / (612 * 792), 2.0);
    // One page's outline in pixels, 2808, is the room given to strongly different pixels. A
    // missing or shifted rectangle of 216 x 72 pixels would go well past it.
    EXPECT_LT(distant, 2 * (612 + 792));
    // The second page's rectangle covers 72 to 288 by 144 to 216, so this point lies inside it.
    // Two blank pages would pass the comparison above but not this.
    EXPECT_NE(printed.GetPixel(150, 180) & 0xFFFFFF, 0xFFFFFFu) << "the second page's rectangle";
}

TEST_F(PrintEngineTest, AnEmptyDrawingPrintsAWhitePage)
{
    // Page margins and ruler guides show on the screen only.
    ASSERT_TRUE(TestSupport::HasProgram("pdftoppm"));
    CSpread* pSpread = m_doc->GetSpread(0);
    // Margins of half an inch and guides at 300 and 400 points would cross the page visibly if
    // they were printed.
    pSpread->GetPage(0)->SetMargins(CRect(36000, 36000, 36000, 36000));
    pSpread->GetVerticalGuides().Add(300000);
    pSpread->GetHorizontalGuides().Add(400000);
    // Guides are switched on so that their absence from the print means something. The preference
    // is shared, so the test switches them off again at its end.
    CPreferences::View().SetShowGuides(TRUE);
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("empty.pdf");
    EXPECT_TRUE(engine.Print(m_sheet, nullptr));
    ASSERT_EQ(TestSupport::RunProgram({ "pdftoppm", "-r", "72", "-png", Native("empty.pdf"), Native("empty") }), 0);
    QuarnGDI::CLtBitmap printed;
    ASSERT_TRUE(printed.Load(PathOf("empty-1.png")));
    int marked = 0;
    for (int y = 0; y < printed.Height(); ++y)
        for (int x = 0; x < printed.Width(); ++x)
            marked += (printed.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    // Not one pixel may differ from pure white. No tolerance is needed, as there are no edges to
    // smooth.
    EXPECT_EQ(marked, 0);
    CPreferences::View().SetShowGuides(FALSE);
}

TEST_F(PrintEngineTest, PageMarksSurroundThePagesOnALargerSheet)
{
    MakePages(1);
    // Marks are a setting of the document's print info, while the paper is set on the sheet; the
    // job takes both into account.
    m_doc->GetPrintInfo().SetPrintMarks(true);
    m_sheet.SetPaper(2970, 4200);  // A3: 841.9 x 1190.6 points
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("marks.pdf");
    engine.Print(m_sheet, nullptr);
    // 144 dots an inch give two pixels to a point, which is why the helper below doubles its
    // coordinates.
    ASSERT_EQ(TestSupport::RunProgram({ "pdftoppm", "-r", "144", "-png", Native("marks.pdf"), Native("marks") }), 0);
    QuarnGDI::CLtBitmap sheet;
    ASSERT_TRUE(sheet.Load(PathOf("marks-1.png")));
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    sheet.Save(CString((std::string(VN_TEST_OUTPUT) + "/marks-on-a3.png").c_str()));
    // The darkest pixel near a point (2 pixels each way), at 144 dpi.
    auto darkest = [&](double xPoints, double yPoints) {
        // Starts from white and keeps the lowest value found, so a thin line counts even when
        // rounding moves it a pixel or two. The low byte is blue, on which the red rectangle reads
        // dark too.
        int level = 255;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                level = std::min<int>(level, sheet.GetPixel(LONG(xPoints * 2) + dx, LONG(yPoints * 2) + dy) & 0xFF);
        return level;
    };
    // The page lies centred: left 114.9, top 199.3 points; marks start 9
    // points off it and run 27.
    const double left = (841.9 - 612) / 2, top = (1190.6 - 792) / 2;
    // Marks run from 9 to 36 points off the page, so 20 points out is well within them. The target
    // is looked for at their middle, (9 + 36) / 2 = 22.5, above half the page width of 306.
    EXPECT_LT(darkest(left, top - 20), 160) << "crop mark above the top left corner";
    EXPECT_LT(darkest(left - 20, top + 792), 160) << "crop mark left of the bottom left corner";
    EXPECT_LT(darkest(left + 306, top - 22.5), 160) << "registration target above the page";
    EXPECT_GT(darkest(left - 20, top - 20), 240) << "nothing diagonally off the corner";
    EXPECT_GT(darkest(left + 3, top + 3), 200) << "the marks stay off the page";
    // The rectangle covers 72 to 288 by 72 to 144 on its page, so 150, 100 hits it once the page's
    // offset is added. The same point without the offset, checked next, would be dark if the page
    // had not been centred.
    EXPECT_LT(darkest(left + 150, top + 100), 100) << "the page's rectangle, moved with its page";
    EXPECT_GT(darkest(150, 100), 200) << "nothing of the page at the sheet's corner";
}

TEST_F(PrintEngineTest, SheetsPrintInTheChosenOrder)
{
    MakePages(4);
    // The order lists the page numbers expected in the log. Odd and even choose by sheet number,
    // and reversing turns the chosen list round.
    const struct {
        int sheets;
        bool reverse;
        std::vector<int> order;
    } cases[] = {
        { CPrintPropertySheet::SheetsAll, false, { 1, 2, 3, 4 } }, { CPrintPropertySheet::SheetsAll, true, { 4, 3, 2, 1 } },
        { CPrintPropertySheet::SheetsOdd, false, { 1, 3 } },       { CPrintPropertySheet::SheetsOdd, true, { 3, 1 } },
        { CPrintPropertySheet::SheetsEven, false, { 2, 4 } },      { CPrintPropertySheet::SheetsEven, true, { 4, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sheets << (c.reverse ? " reversed" : ""));
        m_sheet.SetSheets(c.sheets);
        m_sheet.SetReverse(c.reverse);
        // A new engine starts each case with an empty progress log.
        CTestPrintEngine engine(m_doc.get());
        engine.m_answer = PathOf("order.pdf");
        engine.Print(m_sheet, nullptr);
        std::vector<std::string> expected;
        // The total stays 4 even when only two sheets print: the odd sheets log as 1 of 4 and 3 of
        // 4.
        for (int n : c.order)
            expected.push_back("Page " + std::to_string(n) + " of 4");
        // The log shows the order; the page count of the file only shows how many sheets were
        // written.
        EXPECT_EQ(Progress(engine), expected);
        EXPECT_EQ(PdfInfo(Native("order.pdf")).first, int(c.order.size()));
    }
}

TEST_F(PrintEngineTest, ASelectionPrintsThePagesItsObjectsMeet)
{
    MakePages(3);
    // This range takes its pages from the selection handed to Print, which the other tests leave
    // null.
    m_sheet.SetRangeType(CPrintPropertySheet::RangeSelection);
    CSelection selection(m_doc.get());
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("nothing.pdf");
    engine.Print(m_sheet, &selection);
    EXPECT_FALSE(std::filesystem::exists(Native("nothing.pdf"))) << "an empty selection prints nothing";

    // The rectangle of the third page, on its own spread.
    const int spread = m_doc->GetDocModel().GetSpreadIdForPageId(2);
    // The selection is told its spread first, then given an object from that same spread. Item 0
    // is the rectangle that MakePages placed there.
    selection.SetSpread(spread);
    CLayer* layer = m_doc->GetSpread(spread)->GetLayer(0);
    ASSERT_GT(layer->GetCount(), 0);
    selection.Add(layer->GetItem(0));
    engine.m_answer = PathOf("selection.pdf");
    engine.Print(m_sheet, &selection);
    EXPECT_EQ(PdfInfo(Native("selection.pdf")).first, 1);
    // The job counts the pages of the selection, so the document's third page logs as 1 of 1 and
    // not as 3 of 3.
    EXPECT_EQ(Progress(engine), std::vector<std::string> { "Page 1 of 1" });
}

TEST_F(PrintEngineTest, OneFilePerSheetIsNamedForItsPage)
{
    MakePages(3);
    m_sheet.SetPrintTo(CPrintPropertySheet::ToFilePerSheet);
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("plan.pdf");
    engine.Print(m_sheet, nullptr);
    // The chosen name is only a pattern: -p and the page number go in before the extension, and no
    // file of the plain name is made.
    for (const char* name : { "plan-p1.pdf", "plan-p2.pdf", "plan-p3.pdf" })
        EXPECT_EQ(PdfInfo(Native(name)).first, 1) << name;
    EXPECT_FALSE(std::filesystem::exists(Native("plan.pdf")));
}

TEST_F(PrintEngineTest, OneFilePerSeparationGivesFourPlatesForEachSheet)
{
    MakePages(2);
    m_sheet.SetPrintTo(CPrintPropertySheet::ToFilePerSeparation);
    // Separations are switched on along with the destination that splits them into files.
    m_sheet.SetSeparations(true);
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("plan.pdf");
    engine.Print(m_sheet, nullptr);
    int files = 0;
    for (const char* sheet : { "p1", "p2" })
        for (const char* plate : { "Cyan", "Magenta", "Yellow", "Black" }) {
            const std::string name = std::string("plan-") + sheet + "-" + plate + ".pdf";
            EXPECT_EQ(PdfInfo(Native(name.c_str())).first, 1) << name;
            ++files;
        }
    // Two sheets by four plates make 8 files, and the folder may hold nothing else. The count has
    // to come before the pictures below are written to the same folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Root()), {}), files);
    const std::vector<std::string> progress = Progress(engine);
    ASSERT_EQ(progress.size(), 8u);
    // The logged text ends in a quotation mark, which the comparison includes. Only the first and
    // last entries are fixed here, not the order of those between.
    EXPECT_EQ(progress.front(), "Separation 1 of 4, Page 1 of 2\"");
    EXPECT_EQ(progress.back(), "Separation 4 of 4, Page 2 of 2\"");

    // The red rectangle (no cyan, full magenta and yellow, some black) shows
    // on the plates it has ink on only.
    ASSERT_EQ(TestSupport::RunProgram({ "pdftoppm", "-r", "36", "-png", Native("plan-p1-Cyan.pdf"), Native("cyan") }), 0);
    // At 36 dots an inch the first page's rectangle covers pixels 36 to 144 by 36 to 72, and its
    // middle is 2.5 x 36 = 90 across and 1.5 x 36 = 54 down.
    ASSERT_EQ(TestSupport::RunProgram({ "pdftoppm", "-r", "36", "-png", Native("plan-p1-Magenta.pdf"), Native("magenta") }), 0);
    QuarnGDI::CLtBitmap cyan, magenta;
    ASSERT_TRUE(cyan.Load(PathOf("cyan-1.png")));
    ASSERT_TRUE(magenta.Load(PathOf("magenta-1.png")));
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    cyan.Save(CString((std::string(VN_TEST_OUTPUT) + "/plate-cyan.png").c_str()));
    magenta.Save(CString((std::string(VN_TEST_OUTPUT) + "/plate-magenta.png").c_str()));
    // The middle of the first page's rectangle (2.5 in, 1.5 in).
    EXPECT_GT(cyan.GetPixel(90, 54) & 0xFF, 240u);
    // Plates come out in grey with ink dark: paper without ink is near 255, so a low value means
    // magenta was laid down.
    EXPECT_LT(magenta.GetPixel(90, 54) & 0xFF, 120u);
}

TEST_F(PrintEngineTest, ACancelledJobLeavesNoFileAndTheMainWindowEnabled)
{
    MakePages(3);
    // A frame deletes itself when its window goes.
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Main"));
    // The job is expected to disable the main window while it runs, so there has to be one to
    // check afterwards.
    theApp.m_pMainWnd = frame;
    CCancelWnd canceller;
    // A popup of one pixel that is never shown: it exists only to own a message queue entry.
    ASSERT_TRUE(canceller.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
    // Posted and not sent: a sent message would be handled at once, before the job had put up its
    // dialog.
    canceller.PostMessage(WM_APP + 1);
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("cancelled.pdf");
    engine.Print(m_sheet, nullptr);
    EXPECT_TRUE(canceller.m_sawDialog);
    // Fewer than three entries show that the job stopped early and did not merely drop its file at
    // the end.
    EXPECT_LT(Progress(engine).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(Native("cancelled.pdf")));
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(CPrintingDialog::GetCurrent(), nullptr);
    // Cleared before the frame is destroyed, so the application does not point at a dead window.
    // MFC also takes the loss of its main window as the end of the program.
    theApp.m_pMainWnd = nullptr;
    canceller.DestroyWindow();
    // Destroying the window frees the frame as well, so there is no delete.
    frame->DestroyWindow();
}

// The hook is a plain function without any context, so the texts it sees go into a global. Tests
// empty it before they install the hook.
std::vector<std::wstring> g_boxes;
int RecordBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    // A null text is stored as an empty one, because a wstring cannot be built from null. The
    // answer IDOK comes back at once, so no box waits for a person.
    g_boxes.emplace_back(text ? text : L"");
    return IDOK;
}

TEST_F(PrintEngineTest, AJobThatCannotStartSaysSoAndGivesTheWindowBack)
{
    MakePages(2);
    // The PDF device prints only into a file: as a printer it cannot start.
    m_sheet.SetPrintTo(CPrintPropertySheet::ToPrinter);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Main"));
    theApp.m_pMainWnd = frame;
    // Emptied before the job, so the comparison below sees this job's boxes alone.
    g_boxes.clear();
    VN_MESSAGEBOX_HOOK previous = VnSetMessageBoxHook(&RecordBox);
    CTestPrintEngine engine(m_doc.get());
    // Print returns TRUE here although nothing was printed. The message box is what tells of the
    // failure, not the result.
    EXPECT_TRUE(engine.Print(m_sheet, nullptr));
    // The old hook goes back before the checks, so a box shown later does not end up in the list.
    VnSetMessageBoxHook(previous);
    EXPECT_EQ(g_boxes, std::vector<std::wstring> { L"Failed to start print job." });
    // The job fails before its first page, so no progress is logged.
    EXPECT_EQ(engine.GetProgressLog().GetSize(), 0);
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(CPrintingDialog::GetCurrent(), nullptr);
    theApp.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

TEST_F(PrintEngineTest, APostScriptFileThatCannotBeWrittenIsReported)
{
    MakePages(1);
    m_sheet.SetPostscriptPrinter(true);
    // Without the converter on the path the PostScript file cannot be made.
    const char* oldPath = std::getenv("PATH");
    // The value is copied because the pointer from getenv may no longer hold after setenv.
    const std::string savedPath = oldPath ? oldPath : "";
    // The folder named here is never created, so a search along the path finds no program at all.
    setenv("PATH", Native("no-programs-here").c_str(), 1);
    g_boxes.clear();
    VN_MESSAGEBOX_HOOK previous = VnSetMessageBoxHook(&RecordBox);
    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("lost.ps");
    engine.Print(m_sheet, nullptr);
    VnSetMessageBoxHook(previous);
    // The path is restored before the checks, since later tests look for their programs along it.
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(g_boxes, std::vector<std::wstring> { L"The print job could not be completed: its file was not written." });
    // Besides the message, no partial file may remain under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(Native("lost.ps")));
}

TEST_F(PrintEngineTest, NoFileChosenEndsTheJobQuietly)
{
    MakePages(1);
    CTestPrintEngine engine(m_doc.get());
    // The empty answer makes AskPrintFile return FALSE. That counts as the user's choice and not
    // as a failure, so Print still returns TRUE.
    EXPECT_TRUE(engine.Print(m_sheet, nullptr));
    EXPECT_TRUE(Progress(engine).empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Root()), {}), 0);
}

TEST_F(PrintEngineTest, PostscriptFilesAreReadByGhostscript)
{
    // The test is skipped rather than failed where these programs are not installed.
    if (!TestSupport::HasProgram("gs") || !TestSupport::HasProgram("pdftops"))
        GTEST_SKIP() << "Ghostscript and pdftops are installed by scripts/install-deps";
    MakePages(2);
    m_sheet.SetPostscriptPrinter(true);
    for (const char* name : { "plan.ps", "one.eps" }) {
        SCOPED_TRACE(name);
        // The comma joins both calls under the one condition. The EPS is limited to page 1, as a
        // job of several pages would be split into numbered files and one.eps itself would not
        // exist.
        if (std::string(name) == "one.eps")
            m_sheet.SetPageNumbers({ 1 }), m_sheet.SetRangeType(CPrintPropertySheet::RangePages);
        CTestPrintEngine engine(m_doc.get());
        engine.m_answer = PathOf(name);
        engine.Print(m_sheet, nullptr);
        EXPECT_TRUE(engine.m_askedPostscript);
        std::ifstream in(Native(name), std::ios::binary);
        // The buffer starts as zero bytes, so a file that is missing or too short cannot match the
        // signature.
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(head, "%!PS");
        // The nullpage device runs the whole program without drawing it, so exit code 0 means that
        // Ghostscript read it without an error.
        EXPECT_EQ(TestSupport::RunProgram({ "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", Native(name) }), 0);
    }
    // Only the PostScript files are left: the job's PDF is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Root()), {}), 2);
}

TEST_F(PrintEngineTest, EpsPagesGetAFileEachAndTheHeaderGoesInEveryFile)
{
    if (!TestSupport::HasProgram("gs") || !TestSupport::HasProgram("pdftops"))
        GTEST_SKIP() << "Ghostscript and pdftops are installed by scripts/install-deps";
    MakePages(2);
    m_sheet.SetPostscriptPrinter(true);
    // The header from the required-files folder: a prolog that defines a
    // name the pages can rely on.
    const std::string headerText = "%VnHeaderStart\n/VnHeaderLoaded true def\n";
    std::filesystem::create_directories(Native("req"));
    // The temporary stream closes at the end of the statement, so the header is complete on disk
    // before the job reads it. Binary mode keeps its bytes as they are for the search below.
    std::ofstream(Native("req/Studio.hdr"), std::ios::binary) << headerText;
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // The header is named in two parts: this entry gives the folder and the next one the file name
    // within it.
    registry.Set(L"Directories", L"REQUIRED_FILES", PathOf("req"));
    registry.Set(L"Misc", L"POSTSCRIPT_FILE", L"Studio.hdr");
    // A file that cannot be opened reads as an empty string, so the searches for text that must be
    // there fail on it.
    auto read = [&](const char* name) {
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto readByGhostscript = [&](const char* name) {
        return TestSupport::RunProgram({ "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", Native(name) });
    };

    CTestPrintEngine engine(m_doc.get());
    engine.m_answer = PathOf("plan.eps");
    engine.Print(m_sheet, nullptr);
    // An EPS holds one page, so two pages become plan-1.eps and plan-2.eps, and the chosen name
    // itself is not used.
    EXPECT_FALSE(std::filesystem::exists(Native("plan.eps")));
    for (const char* name : { "plan-1.eps", "plan-2.eps" }) {
        SCOPED_TRACE(name);
        const std::string text = read(name);
        // Searching backwards from position 0 can match only at the very start of the text.
        EXPECT_EQ(text.rfind("%!PS-Adobe", 0), 0u) << "one EPS per page";
        EXPECT_NE(text.find("%%BoundingBox"), std::string::npos);
        // The header must appear byte for byte, line ends included.
        const size_t header = text.find(headerText);
        ASSERT_NE(header, std::string::npos);
        EXPECT_GT(header, text.find("%%EndComments")) << "the prolog follows the header comments";
        EXPECT_EQ(readByGhostscript(name), 0);
    }

    // No header file: the file is written as converted.
    registry.Set(L"Misc", L"POSTSCRIPT_FILE", L"Missing.hdr");
    CTestPrintEngine plain(m_doc.get());
    plain.m_answer = PathOf("plain.ps");
    plain.Print(m_sheet, nullptr);
    // An unwritten file would also lack the name. The Ghostscript run after this shows that the
    // file is there and can be read.
    EXPECT_EQ(read("plain.ps").find("VnHeaderLoaded"), std::string::npos);
    EXPECT_EQ(readByGhostscript("plain.ps"), 0);
}

TEST_F(PrintEngineTest, ThePostscriptHeaderIsAPlainNameInTheRequiredFilesFolder)
{
    MakePages(1);
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // The device context belongs to the test, which deletes it once the cases are done.
    HDC hdc = m_sheet.CreatePrinterDC();
    ASSERT_NE(hdc, nullptr);
    QuarnGDI::CPrinterRC context;
    ASSERT_TRUE(context.Create(hdc, CRect(0, 0, kPageWidth, kPageHeight), TRUE));
    // The last column is the expected result of SetupPostscript. A name with path parts gives
    // FALSE and falls back to PSHeader.hdr in the folder; having no name gives the same header but
    // TRUE. A folder that already ends in a backslash does not get a second one.
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* header;
        bool plain;
    } cases[] = {
        { L"C:\\Req", nullptr, L"C:\\Req\\PSHeader.hdr", true },
        { L"C:\\Req\\", L"Mine.hdr", L"C:\\Req\\Mine.hdr", true },
        { L"C:\\Req", L"..\\..\\etc\\passwd", L"C:\\Req\\PSHeader.hdr", false },
        { L"C:\\Req", L"/etc/passwd", L"C:\\Req\\PSHeader.hdr", false },
        { L"C:\\Req", L"..", L"C:\\Req\\PSHeader.hdr", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringA(c.name ? c.name : L"(none)").GetString());
        registry.Set(L"Directories", L"REQUIRED_FILES", c.folder);
        // With no name in the case the entry is deleted, because the value set by an earlier case
        // would otherwise still be read.
        if (c.name)
            registry.Set(L"Misc", L"POSTSCRIPT_FILE", c.name);
        else
            registry.DeleteValue(L"Misc", L"POSTSCRIPT_FILE");
        CTestPrintEngine engine(m_doc.get());
        // A refused name does not stop the setup: the header is still set, and so is the lowest
        // flag of the context, as the next checks show for every case.
        EXPECT_EQ(engine.SetupPostscript(context, m_sheet) != FALSE, c.plain);
        EXPECT_EQ(engine.GetPostscriptHeader(), CString(c.header));
        EXPECT_TRUE(context.GetFlags() & 1);
    }
    ::DeleteDC(hdc);
}

TEST_F(PrintEngineTest, OutputNamesStayPlainFileNamesInTheChosenFolder)
{
    // Commas and square brackets go, and a comma with a space leaves one space. Backslash, slash
    // and colon become underscores, and so do leading dots, while later dots stay: ..\..\x turns
    // into ___.._x. An empty name becomes one underscore, so there is always something to write
    // to.
    const struct {
        const wchar_t* name;
        const wchar_t* cleaned;
    } cases[] = {
        { L"Plan,Spot", L"Plan Spot" }, { L"Plan, Spot", L"Plan Spot" }, { L"[Plate]", L"Plate" },
        { L"..\\..\\x", L"___.._x" },    { L"a/b:c", L"a_b_c" },          { L"", L"_" },
        { L"..", L"__" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPrintEngine::CleanFileName(c.name), CString(c.cleaned)) << CStringA(c.name).GetString();

    MakePages(3);
    CVnDocPrintInfo info;
    QuarnUiGdi::CImposition imposition(m_doc->GetDocModel(), info, nullptr);
    // Page ids count from 0 and file names from 1, so id 2 gives -p3. It is the only page imposed,
    // hence sheet 0 in the next call.
    imposition.ImposePage(2);
    EXPECT_EQ(CPrintEngine::GetSheetFileName(L"C:\\out\\plan.pdf", imposition, 0), CString(L"C:\\out\\plan-p3.pdf"));
    // The plate's name goes in before the extension, and the extension of the chosen file is kept.
    EXPECT_EQ(CPrintEngine::GetSeparationFileName(L"C:\\out\\plan.ps",
                                                  QuarnUiGdi::CSeparationDrawMode(QuarnUiGdi::CSeparationDrawMode::PlateBlack)),
              CString(L"C:\\out\\plan-Black.ps"));
}

TEST_F(PrintEngineTest, PagesAreCentredOnTheSheetAtTheirScaleOrFitted)
{
    MakePages(2);
    QuarnUiGdi::CPrinterPaper paper;
    // The paper is twice the page each way, 1224000 x 1584000, with an unprintable border of half
    // an inch.
    paper.paper = CSize(2 * kPageWidth, 2 * kPageHeight);
    paper.printable = CRect(36000, 36000, 2 * kPageWidth - 36000, 2 * kPageHeight - 36000);
    CVnDocPrintInfo info;
    // At 100 % the left edge is (1224000 - 612000) / 2 = 306000; at 50 % it is (1224000 - 306000)
    // / 2 = 459000. Fitting fills the printable width: 1152000 / 612000 = 1.882 is less than
    // 1512000 / 792000 = 1.909, so the height becomes 1490824 and the top (1584000 - 1490824) / 2
    // = 46588.
    const struct {
        bool fit;
        int scale;
        CRect placed;
    } cases[] = {
        { false, 100, CRect(306000, 396000, 918000, 1188000) },
        { false, 50, CRect(459000, 594000, 765000, 990000) },
        { true, 100, CRect(36000, 46588, 1188000, 1537412) },
    };
    for (const auto& c : cases) {
        info.SetBestFit(c.fit);
        info.SetScale(c.scale);
        QuarnUiGdi::CImposition imposition(m_doc->GetDocModel(), info, &paper);
        imposition.Impose(1);
        ASSERT_EQ(imposition.GetSheetCount(), 2);
        // Sheet 1 is the second one. It holds page id 1, which GetSheetPageNumbers reports as page
        // 2.
        const auto placements = imposition.GetPagePlacements(1);
        ASSERT_EQ(placements.size(), 1u);
        EXPECT_EQ(placements[0].pageId, 1);
        EXPECT_TRUE(placements[0].sheetRect == c.placed)
            << placements[0].sheetRect.left << "," << placements[0].sheetRect.top << ","
            << placements[0].sheetRect.right << "," << placements[0].sheetRect.bottom;
        int first = 0, last = 0;
        imposition.GetSheetPageNumbers(1, first, last);
        EXPECT_EQ(first, 2);
        EXPECT_EQ(last, 2);
    }
    // Before anything is imposed there are no sheets, and asking for the first one gives an empty
    // list.
    EXPECT_TRUE(QuarnUiGdi::CImposition(m_doc->GetDocModel(), info, &paper).GetPagePlacements(0).empty());
}

TEST_F(PrintEngineTest, SetupPostscriptPassesTrappingInPrinterUnitsOnlyWithSeparations)
{
    MakePages(1);
    HDC hdc = m_sheet.CreatePrinterDC();
    ASSERT_NE(hdc, nullptr);
    QuarnGDI::CPrinterRC context;
    ASSERT_TRUE(context.Create(hdc, CRect(0, 0, kPageWidth, kPageHeight), TRUE));
    // The dot counts expected below hold only at this resolution.
    ASSERT_EQ(context.GetDeviceDpi(), 300);
    CVnDocPrintInfo& info = m_doc->GetPrintInfo();
    // At 300 dots an inch: 9000 units (1/8 in) are 37.5 dots, 700 are
    // 2.92, 1440 (1/50 in) are 6.
    info.SetTextThreshold(9000);
    info.SetTextTrap(700);
    info.SetGraphicTrapMax(1440);
    info.SetGraphicTrapPercent(70);
    // Trapping needs both its own switch and separations. Picture references need their switch and
    // a file as the destination, so the last case, which goes to a printer, expects none.
    const struct {
        bool trapping, separations, opi;
        int printTo;
        bool trapped, references;
    } cases[] = {
        { true, true, false, CPrintPropertySheet::ToFile, true, false },
        { true, false, false, CPrintPropertySheet::ToFile, false, false },
        { false, true, false, CPrintPropertySheet::ToFile, false, false },
        { false, false, false, CPrintPropertySheet::ToFile, false, false },
        { false, false, true, CPrintPropertySheet::ToFilePerSheet, false, true },
        // A printer's queue gets the pictures themselves.
        { true, true, true, CPrintPropertySheet::ToPrinter, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "trapping " << c.trapping << ", separations " << c.separations << ", opi "
                                        << c.opi << ", to " << c.printTo);
        info.SetTrapping(c.trapping);
        info.SetSeparations(c.separations);
        info.SetOpiImages(c.opi);
        m_sheet.SetPrintTo(c.printTo);
        // The context is shared by the cases, so the setup also has to switch off what the one
        // before switched on: trapping is on in the first case and must be off in the second.
        CTestPrintEngine engine(m_doc.get());
        engine.SetupPostscript(context, m_sheet);
        const QuarnGDI::CTrapSettings& trap = context.GetTrapping();
        EXPECT_EQ(trap.on, c.trapped);
        // Widths are rounded to the nearest dot, 37.5 to 38 and 2.92 to 3. They are passed on even
        // when trapping is off, so only the switch differs between cases.
        EXPECT_EQ(trap.textThreshold, 38);
        EXPECT_EQ(trap.textTrap, 3);
        EXPECT_EQ(trap.graphicTrapMax, 6);
        EXPECT_EQ(trap.graphicTrapPercent, 70);
        EXPECT_EQ(context.GetOpiImages(), c.references);
    }
    ::DeleteDC(hdc);
}

// Gray pixels of the first page of a PostScript file, as Ghostscript draws it.
static bool RasterOfPostscript(const std::string& ps, const std::string& png, int dpi, QuarnGDI::CLtBitmap& out)
{
    // Limiting the run to page 1 leaves one picture under the given name. The png16m device keeps
    // full colour, which the test of picture references needs; the plate test reads one channel
    // only.
    if (TestSupport::RunProgram({ "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                                  "-r" + std::to_string(dpi), "-dFirstPage=1", "-dLastPage=1",
                                  "-sOutputFile=" + png, ps }) != 0)
        return false;
    // Ghostscript took the native path, while the bitmap class needs it converted back.
    return out.Load(CString(VnFromNativePath(png).c_str())) != FALSE;
}

TEST_F(PrintEngineTest, ATrappedPlateSpreadsTheLighterInkUnderTheDarkerBand)
{
    if (!TestSupport::HasProgram("gs") || !TestSupport::HasProgram("pdftops"))
        GTEST_SKIP() << "Ghostscript and pdftops are installed by scripts/install-deps";
    // Yellow from 1 to 3 inches across, dark blue from 3 to 5, both from 1
    // to 3 inches down.
    const CRect page = m_doc->GetDocModel().GetPageRect(0);
    // Takes the left and right edges in inches from the page's left. The two calls share the edge
    // at 3 inches, where the trap is to appear.
    auto add = [&](int left, int right, COLORREF colour) {
        Kernel::CPtr<CPolyCurveDo> rect = ObjectsTest::MakeRect(
            CRect(page.left + left * 72000, page.top + 72000, page.left + right * 72000, page.top + 216000));
        rect->SetFill(QuarnGDI::CFillSolid(colour), false, true);
        m_doc->GetSpread(0)->AddObject(rect.Get());
    };
    add(1, 3, RGB(255, 255, 0));
    add(3, 5, RGB(0, 0, 160));
    m_sheet.SetPostscriptPrinter(true);
    m_sheet.SetSeparations(true);
    m_sheet.SetPrintTo(CPrintPropertySheet::ToFilePerSeparation);
    CVnDocPrintInfo& info = m_doc->GetPrintInfo();
    // 1/25 inch: 6 pixels of the plate (150 dots an inch), at 60 %.
    info.SetGraphicTrapMax(2880);
    info.SetGraphicTrapPercent(60);

    std::map<std::string, QuarnGDI::CLtBitmap> plates;
    // The same drawing is printed twice with only the trapping switch changed, so whatever differs
    // between the plates comes from trapping.
    for (const bool trapping : { false, true }) {
        info.SetTrapping(trapping);
        const std::string stem = trapping ? "trapped" : "plain";
        CTestPrintEngine engine(m_doc.get());
        engine.m_answer = PathOf((stem + ".ps").c_str());
        engine.Print(m_sheet, nullptr);
        for (const char* plate : { "Cyan", "Yellow" }) {
            const std::string name = stem + "-" + plate;
            // Asking the map for a new name creates an empty bitmap, which the call then fills.
            ASSERT_TRUE(RasterOfPostscript(Native((name + ".ps").c_str()), Native((name + ".png").c_str()), 150,
                                           plates[name]))
                << name;
        }
    }
    const QuarnGDI::CLtBitmap& plain = plates["plain-Yellow"];
    const QuarnGDI::CLtBitmap& trapped = plates["trapped-Yellow"];
    ASSERT_EQ(plain.Width(), trapped.Width());
    ASSERT_EQ(plain.Height(), trapped.Height());
    // On a plate 0 is full ink and 255 is none, and one channel is enough as the plate is grey.
    auto grey = [](const QuarnGDI::CLtBitmap& b, int x, int y) { return int(b.GetPixel(x, y) & 0xFF); };
    // At 150 dots an inch pixel 300, 300 is 2 inches each way, in the middle of the yellow; pixel
    // 600 across is 4 inches, in the middle of the blue.
    EXPECT_LT(grey(plain, 300, 300), 40) << "yellow is full ink on its plate";
    EXPECT_GT(grey(plain, 600, 300), 215) << "blue has no yellow";

    // The band: inside the blue, from 3 inches (pixel 450) on, 6 pixels
    // wide at 60 % ink. The plate is drawn at 150 dots an inch onto a 300
    // dot printer and read back at 150: its edges may fall between pixels.
    for (const int y : { 160, 300, 439 }) {
        // The shapes run from pixel 150 to 450 down, so the three rows lie near the top, in the
        // middle and near the bottom of the meeting edge.
        SCOPED_TRACE(testing::Message() << "row " << y);
        int full = 0, touched = 0;
        for (int x = 440; x < 470; ++x) {
            const int before = grey(plain, x, y), after = grey(trapped, x, y);
            // Ink of 60 % gives 255 - 153 = 102, so values from 78 to 126 count as the band, and
            // only where the plain plate had no yellow.
            full += before > 215 && std::abs(after - int(255 - 0.6 * 255)) <= 24;
            touched += std::abs(after - before) > 8;
        }
        // A band of 6 pixels that falls between pixels has 5 full ones and a partial one at each
        // end. That allows 5 or 6 at full strength and 6 to 8 changed at all.
        EXPECT_GE(full, 5);
        EXPECT_LE(full, 6);
        EXPECT_GE(touched, 6);
        EXPECT_LE(touched, 8);
    }
    long long elsewhere = 0;
    // The window left out, 446 to 460 across and 140 to 460 down, holds the band with a few pixels
    // to spare. A difference of up to 8 levels passes as noise.
    for (int y = 0; y < int(plain.Height()); ++y)
        for (int x = 0; x < int(plain.Width()); ++x)
            if (x < 446 || x > 460 || y < 140 || y > 460)
                elsewhere += std::abs(grey(trapped, x, y) - grey(plain, x, y)) > 8;
    EXPECT_EQ(elsewhere, 0) << "nothing changes away from the band";
    // Blue is darker and yellow has no cyan: the cyan plate is unchanged.
    long long cyanChanged = 0;
    // Every second pixel each way is enough here, since a band 6 pixels wide could not slip
    // between the samples.
    for (int y = 0; y < int(plain.Height()); y += 2)
        for (int x = 0; x < int(plain.Width()); x += 2)
            cyanChanged += std::abs(grey(plates["plain-Cyan"], x, y) - grey(plates["trapped-Cyan"], x, y)) > 8;
    EXPECT_EQ(cyanChanged, 0);

    // For people: the plates around the meeting edge, four times enlarged,
    // untrapped on the left and trapped on the right.
    const int cropX = 410, cropY = 130, cropW = 80, cropH = 80, zoom = 4, gap = 8;
    // The picture is 2 x 80 x 4 + 8 = 648 pixels wide and 320 high. It starts out grey so that the
    // gap between the halves stays visible.
    std::vector<DWORD> both(size_t(2 * cropW * zoom + gap) * cropH * zoom, 0xFFC0C0C0);
    const int width = 2 * cropW * zoom + gap;
    // The right half starts at 80 x 4 + 8 = 328. Dividing by the zoom repeats each plate pixel
    // four times each way, and the alpha byte is set to make it opaque.
    for (int side = 0; side < 2; ++side)
        for (int y = 0; y < cropH * zoom; ++y)
            for (int x = 0; x < cropW * zoom; ++x)
                both[size_t(y) * width + side * (cropW * zoom + gap) + x] =
                    (side ? trapped : plain).GetPixel(cropX + x / zoom, cropY + y / zoom) | 0xFF000000;
    QuarnGDI::CLtBitmap picture;
    ASSERT_TRUE(picture.SetARGB(width, cropH * zoom, both.data(), false));
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    picture.Save(CString((std::string(VN_TEST_OUTPUT) + "/trapped-plate.png").c_str()));
}

TEST_F(PrintEngineTest, OpiImagesSendPicturesFromFilesAsReferences)
{
    if (!TestSupport::HasProgram("gs") || !TestSupport::HasProgram("pdftops"))
        GTEST_SKIP() << "Ghostscript and pdftops are installed by scripts/install-deps";
    // Pictures of 400 x 300 pixels in four coloured quarters, 2 x 1.5 inches
    // at 1 inch from the page's left, in stacking order: a purple ground,
    // a picture from a file on it (1 inch down), the same picture held in
    // the document only (5 inches down), a second picture from a file (7
    // inches down) and a black bar over that picture's right part.
    std::vector<DWORD> pixels(400 * 300);
    // The four colours differ, so a picture that is flipped or shifted shows up in the points
    // checked at the end.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            pixels[size_t(y) * 400 + x] = y < 150 ? (x < 200 ? 0xFFD03030 : 0xFF30A030) : (x < 200 ? 0xFF3050D0 : 0xFFE0C020);
    const CRect page = m_doc->GetDocModel().GetPageRect(0);
    // Takes the rectangle relative to the page and moves it into the spread's coordinates.
    auto addRect = [&](const CRect& r, COLORREF colour) {
        Kernel::CPtr<CPolyCurveDo> rect = ObjectsTest::MakeRect(r + page.TopLeft());
        rect->SetFill(QuarnGDI::CFillSolid(colour), false, true);
        m_doc->GetSpread(0)->AddObject(rect.Get());
    };
    // A file name makes the picture a candidate for a reference; null marks it as embedded, so
    // that its pixels have to be sent.
    auto addPicture = [&](int top, LPCWSTR file) {
        Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
        bitmap->SetARGB(400, 300, pixels.data(), false);
        Kernel::CPtr<QuarnGDI::BitmapResource> resource = new QuarnGDI::BitmapResource(bitmap.Get());
        if (file)
            resource->SetFileName(file);
        else
            resource->SetEmbedded(true);
        Kernel::CPtr<CNewBitmapDo> picture = new CNewBitmapDo(resource.Get());
        picture->SetBounds(CRect(page.left + 72000, page.top + top, page.left + 216000, page.top + top + 108000));
        m_doc->GetSpread(0)->AddObject(picture.Get());
    };
    addRect(CRect(36000, 36000, 252000, 216000), RGB(120, 0, 160));
    // A name with a line break must not end the comment early.
    addPicture(72000, L"C:\\Art\\Quarters.tif\n%injected");
    addPicture(360000, nullptr);
    addPicture(504000, L"C:\\Art\\Covered.tif");
    // The bar starts at 180000 across and the picture ends at 216000, so half an inch of the
    // picture is covered, from 7.5 to 8 inches down.
    addRect(CRect(180000, 540000, 288000, 576000), RGB(0, 0, 0));
    m_sheet.SetPostscriptPrinter(true);
    auto read = [&](const char* name) {
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    std::map<bool, QuarnGDI::CLtBitmap> pages;
    // The plain job runs first and leaves the loop early. Its page is kept for the comparison of
    // colours after the loop.
    for (const bool opi : { false, true }) {
        SCOPED_TRACE(opi ? "OPI" : "pixels");
        m_doc->GetPrintInfo().SetOpiImages(opi);
        const std::string name = opi ? "opi.ps" : "pixels.ps";
        CTestPrintEngine engine(m_doc.get());
        engine.m_answer = PathOf(name.c_str());
        engine.Print(m_sheet, nullptr);
        const std::string text = read(name.c_str());
        ASSERT_EQ(text.rfind("%!PS", 0), 0u);
        EXPECT_EQ(text.find("%ALDImageFileName:") != std::string::npos, opi);
        EXPECT_EQ(TestSupport::RunProgram({ "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage",
                                            Native(name.c_str()) }),
                  0);
        // At 72 dots an inch a pixel is a point, so the places checked below can be read straight
        // from the layout.
        ASSERT_TRUE(RasterOfPostscript(Native(name.c_str()), Native((name + ".png").c_str()), 72, pages[opi]));
        if (!opi)
            continue;
        // One reference: the uncovered picture from a file, by its name, its
        // size in pixels and its corners in points (lower left, upper left,
        // upper right, lower right; the page is 792 points high). The
        // embedded picture and the covered one keep their pixels.
        EXPECT_EQ(text.find("%ALDImageFileName:"), text.rfind("%ALDImageFileName:"));
        EXPECT_EQ(text.find("Covered.tif"), std::string::npos);
        // The line break in the file name comes out as a question mark, which keeps the whole name
        // on its comment line.
        EXPECT_NE(text.find("%ALDImageFileName: C:\\Art\\Quarters.tif?%injected\n"), std::string::npos);
        EXPECT_EQ(text.find("\n%injected"), std::string::npos);
        EXPECT_NE(text.find("%ALDImageDimensions: 400 300\n%ALDImageCropRect: 0 0 400 300\n"), std::string::npos);
        // PostScript counts from the bottom of the page: the picture's top at 72 gives 792 - 72 =
        // 720, and its bottom at 72 + 108 = 180 gives 612.
        EXPECT_NE(text.find("%ALDImagePosition: 72.000 612.000 72.000 720.000 216.000 720.000 216.000 612.000\n"),
                  std::string::npos);
        const size_t begin = text.find("%%BeginObject: image"), end = text.find("%%EndObject");
        ASSERT_NE(begin, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LT(begin, end);
        EXPECT_GT(begin, text.find("%%EndPageSetup")) << "the reference belongs to its page";
        EXPECT_LT(end, text.find("%%PageTrailer"));
    }
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    pages[true].Save(CString((std::string(VN_TEST_OUTPUT) + "/opi-page.png").c_str()));
    // Where nothing replaces the reference, its stand-in shows the picture
    // as the drawn page does: each quarter's colour at its place over the
    // purple ground, the other pictures, and the bar over the covered one.
    const struct {
        int x, y;
        DWORD colour;
    } points[] = {
        { 108, 99, 0xD03030 }, { 180, 99, 0x30A030 }, { 108, 153, 0x3050D0 }, { 180, 153, 0xE0C020 },
        { 50, 50, 0x7800A0 },  { 108, 387, 0xD03030 }, { 108, 531, 0xD03030 }, { 200, 550, 0x000000 },
    };
    // The first four points are the middles of the quarters of the picture at 72, 72. The others
    // are the purple ground, the upper left quarters of the embedded and the covered picture (360
    // + 27 = 387 and 504 + 27 = 531), and the bar where it crosses the covered one.
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Both jobs are held to the same colours, with 24 levels of room in each channel for
        // differences in drawing.
        for (const bool opi : { false, true }) {
            const DWORD pixel = pages[opi].GetPixel(p.x, p.y);
            for (int shift : { 0, 8, 16 })
                EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((p.colour >> shift) & 0xFF), 24) << (opi ? "OPI" : "drawn");
        }
    }
}

} // namespace
