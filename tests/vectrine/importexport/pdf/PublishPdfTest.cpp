// Publish as PDF on a three-page drawing with page hints, through the File
// menu's command with the settings sheet and the file dialog answered as a
// person would; the files are read back by pdfinfo, pdftoppm and qpdf.
#include "../../commands/RunningProgram.h"

#include "Vectrine/PdfPublishRes.h"
#include "importexport/export/PublishPdfStatusDlg.h"
#include "model/document/PageHint.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "model/file/SummaryInfo.h"
#include "model/settings/Preferences.h"

#include <QuarnUiGdi/PublishPDFSettings.h>
#include <QuarnUiGdi/PublishPdfPropertySheet.h>
#include <TestSupport/Programs.h>

#include <user/Window.h>
#include <vncommdlg.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

// Publishes a three-page drawing through the menu command and judges the resulting PDF files with
// outside programs and by their pixels. Publish stores the file choice and an answer for the
// settings sheet, then runs the command, which calls back into that answer, the file dialog's and
// the message box hook, so everything must be in place beforehand. The callbacks share their data
// through globals and the list of boxes shown. MakeThreePages brings the document to a known state
// at the start of a test, and TearDown takes back the sheet's answer and the hooks.
CVectrineApp theApp;

namespace {

namespace fs = std::filesystem;
using QuarnUiGdi::PublishPDFSettings;
using TestSupport::RunProgram;

// Global because the file dialog's answer is a plain function that can carry no state; an empty
// string means Cancel.
std::wstring g_fileChoice;
// A folder that goes once the file is chosen in it.
fs::path g_folderGoing;

// Accepts the choice first and removes the folder afterwards, so that the program has a valid
// answer in hand when it finds that the file cannot be written.
void AnswerFileDialog(HWND hwnd, const OPENFILENAMEW*, BOOL)
{
    if (g_fileChoice.empty()) {
        VnFileDialogCancel(hwnd);
        return;
    }
    const wchar_t* names[] = { g_fileChoice.c_str() };
    VnFileDialogSelect(hwnd, names, 1);
    VnFileDialogOK(hwnd);
    if (!g_folderGoing.empty())
        fs::remove_all(g_folderGoing);
    // Cleared so that the next dialog removes nothing.
    g_folderGoing.clear();
}

// A program that fails is no error here: its output is returned all the same, and a caller who
// cares passes a status to receive the exit code.
std::string Output(const std::vector<std::string>& args, int* status = nullptr)
{
    std::string out;
    const int rc = RunProgram(args, &out);
    if (status)
        *status = rc;
    return out;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, which is why callers check for emptiness or existence first where it matters.
std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The document's objects in plain text: qpdf's form with streams left as
// they are and no object streams.
std::string PlainForm(const fs::path& pdf, const std::string& password = "")
{
    // The copy stands beside the original, brochure.pdf giving brochure.pdf.qdf, and is removed
    // once read so that tests counting or searching files do not meet it.
    const fs::path plain = pdf.string() + ".qdf";
    // Objects packed in object streams or encrypted strings could not be found by a plain text
    // search, so both are undone.
    std::vector<std::string> args = { "qpdf", "--qdf", "--object-streams=disable", "--decrypt" };
    if (!password.empty())
        args.push_back("--password=" + password);
    args.push_back(pdf.string());
    args.push_back(plain.string());
    RunProgram(args);
    const std::string text = FileBytes(plain);
    fs::remove(plain);
    return text;
}

std::string InfoLine(const std::string& info, const std::string& key)
{
    std::smatch m;
    // Takes the rest of the line after the key, its colon and any spaces: "Pages:   3" gives "3".
    // The key goes into the pattern unescaped, so it must hold no special characters. A key that
    // is not found gives an empty string.
    if (std::regex_search(info, m, std::regex(key + ": *([^\n]*)")))
        return m[1];
    return {};
}

// A4 in document units, and 3 mm.
constexpr int kA4Width = 595276;
// At 72000 units to the inch, 297 / 25.4 * 72000 is 841889.8, rounded to 841890; a PDF point is
// thus 1000 units.
constexpr int kA4Height = 841890;
constexpr double kMillimetre = 72000 / 25.4;

// Adds to the running program a folder for the published files, the answers to its dialogs and the
// drawing to publish.
class PublishPdfTest : public RunningProgram
{
protected:
    void Prepare() override
    {
        VnSetFileDialogAnswer(&AnswerFileDialog);
        VnSetMessageBoxHook(&AnswerQuestion);
        m_folder = s_world.root / "published";
        fs::create_directories(m_folder);
    }

    void TearDown() override
    {
        // The sheet's answer and the step hook outlive a single test, so they are emptied, and the
        // usual box answer is back before the base class closes down.
        QuarnUiGdi::PublishPdfPropertySheet::SetAnswer({});
        CPublishPdfStatusDlg::SetStepHook({});
        VnSetMessageBoxHook(&AnswerBox);
        RunningProgram::TearDown();
    }

    // Three A4 pages, each its own spread, each with a rectangle of its own
    // colour; the first also a curve and three page hints of kinds 0, 2, 3.
    void MakeThreePages(bool hints = true)
    {
        doc->GetDocModel().SetDocSheetSize(CSize(kA4Width, kA4Height));
        // Pages are added at the end only until there are three, so a document that already has
        // them is left as it is. A failed ASSERT here leaves this helper only, not the test that
        // called it.
        while (doc->GetDocModel().GetPageCount() < 3)
            ASSERT_TRUE(doc->InsertPages(doc->GetDocModel().GetPageCount(), 1));
        ASSERT_EQ(doc->GetDocModel().GetPageCount(), 3);
        // The hints an earlier test left.
        for (int spread = 0; spread < doc->GetSpreadCount(); ++spread)
            doc->GetSpread(spread)->GetPageHints().GetHints().clear();
        const COLORREF colours[] = { RGB(200, 30, 30), RGB(30, 160, 60), RGB(40, 60, 200) };
        for (int page = 0; page < 3; ++page) {
            const int spread = doc->GetDocModel().GetSpreadIdForPageId(page);
            ASSERT_GE(spread, 0);
            const CRect r = doc->GetDocModel().GetPageRect(page);
            Q2DCurve curve;
            // One to five inches across and one to four inches down from the page's corner; the
            // tests that sample a pixel of the rendered page count on this place.
            curve.AddRect(CRect(r.left + 72000, r.top + 72000, r.left + 360000, r.top + 288000));
            Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
            object->SetFill(QuarnGDI::CFillSolid(colours[page]), false, true);
            doc->GetSpread(spread)->AddObject(object.Get());
        }
        const CRect first = doc->GetDocModel().GetPageRect(0);
        Q2DCurve wave;
        // The start, end and control points all lie at 300000 or more from the top, past the
        // rectangle's edge at 288000. A cubic stays within the hull of its points, so this shape
        // cannot cover the rectangle.
        wave.StartCurve(CPoint(first.left + 144000, first.top + 432000));
        wave.AddCubic(CPoint(first.left + 250000, first.top + 300000), CPoint(first.left + 400000, first.top + 700000),
                      CPoint(first.left + 500000, first.top + 432000));
        wave.AddLine(CPoint(first.left + 500000, first.top + 720000));
        wave.AddLine(CPoint(first.left + 144000, first.top + 720000));
        wave.AddClose();
        Kernel::CPtr<CPolyCurveDo> shape(new CPolyCurveDo(wave));
        shape->SetFill(QuarnGDI::CFillSolid(RGB(250, 190, 20)), false, true);
        doc->GetSpread(doc->GetDocModel().GetSpreadIdForPageId(0))->AddObject(shape.Get());
        // Three different kinds, because the PDF/X test looks for three different note titles:
        // Tip, Comment and Note.
        const int kinds[] = { 0, 2, 3 };
        for (int i = 0; hints && i < 3; ++i) {
            Kernel::CPtr<CPageHint> hint(new CPageHint);
            hint->SetPoint(first.left + 100000 + i * 150000, first.top + 500000);
            hint->SetKind(kinds[i]);
            hint->SetText(i == 0 ? L"Check the bleed" : i == 1 ? L"Colours from the proof" : L"Last page to follow");
            doc->GetSpread(doc->GetDocModel().GetSpreadIdForPageId(0))->GetPageHints().GetHints().push_back(hint);
        }
        // The title and author are what pdfinfo is later expected to report.
        doc->SetTitle(L"Spring Brochure");
        if (CSummaryInfo* pSummary = doc->GetSummaryInfo())
            pSummary->SetAuthor(L"Ann Example");
    }

    // Runs the command with the settings as the edit makes them; the file
    // chosen in the dialog (none: cancel).
    void Publish(const fs::path& file, const std::function<void(PublishPDFSettings&)>& edit)
    {
        g_fileChoice = file.wstring();
        // The lambda holds its own copy of the edit, since the answer stays set after Publish has
        // returned.
        QuarnUiGdi::PublishPdfPropertySheet::SetAnswer([edit](QuarnUiGdi::PublishPdfPropertySheet& sheet) {
            PublishPDFSettings& s = sheet.GetSettings();
            // Every publication starts from the same settings.
            s = PublishPDFSettings();
            edit(s);
            // The edit changes the settings directly, so the controls are filled from them again
            // before the sheet is left with OK.
            sheet.ShowSettings();
            return IDOK;
        });
        Command(ID_FILE_PUBLISH_PDF);
    }

    // Boxes are noted; a question whether to replace a file is answered Yes,
    // the offer to retry with Cancel.
    static int AnswerQuestion(HWND, LPCWSTR text, LPCWSTR, UINT type)
    {
        s_boxes.emplace_back(text ? text : L"");
        // The type also carries icon and default-button flags, so only the bits for the button set
        // are compared.
        switch (type & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        case MB_RETRYCANCEL:
            // Answering Retry would only bring the same failure and the same box again.
            return IDCANCEL;
        default:
            return IDOK;
        }
    }

    // Lies under the test's root folder, so a search of that root covers the published files too.
    fs::path m_folder;
};

TEST_F(PublishPdfTest, TheMenuOffersTheCommand)
{
    const MenuState item = Menu(ID_FILE_PUBLISH_PDF);
    ASSERT_TRUE(item.found);
    // The ampersand is part of the item's text and marks the letter used as its access key.
    EXPECT_EQ(item.text, L"P&ublish as PDF...");
    EXPECT_TRUE(item.enabled);
}

TEST_F(PublishPdfTest, VersionsPagesSheetAndDocumentInformation)
{
    MakeThreePages();
    struct Case {
        // The page lists "2-3" and "2, 3" ask for the same two pages, once as a range and once as
        // a list with a space in it.
        int compatibility;
        bool imposition;
        const char* pages;  // empty: all
        const char* version;
        int count;
    } cases[] = {
        { PublishPDFSettings::Pdf13, false, "", "1.3", 3 },
        { PublishPDFSettings::Pdf14, true, "2-3", "1.4", 2 },
        { PublishPDFSettings::Pdf15, false, "2, 3", "1.5", 2 },
        { PublishPDFSettings::Pdf14, true, "", "1.4", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " pages " + c.pages);
        // Every case writes the same file, so from the second on the program asks whether to
        // replace it, and AnswerQuestion says Yes.
        const fs::path file = m_folder / "brochure.pdf";
        Publish(file, [&](PublishPDFSettings& s) {
            s.m_nCompatibility = c.compatibility;
            s.m_bImposition = c.imposition;
            s.m_bBleed = true;
            s.m_strPages = c.pages;
            // An empty list begins with the terminating zero, which selects the whole document;
            // otherwise the range must be switched to pages for the list to count.
            s.m_nRange = *c.pages ? PublishPDFSettings::RangePages : PublishPDFSettings::RangeAll;
        });
        const std::string info = Output({ "pdfinfo", file.string() });
        EXPECT_EQ(InfoLine(info, "PDF version"), c.version) << info;
        EXPECT_EQ(InfoLine(info, "Pages"), std::to_string(c.count));
        EXPECT_EQ(InfoLine(info, "Title"), "Spring Brochure");
        EXPECT_EQ(InfoLine(info, "Author"), "Ann Example");
        // The sheet is A4 grown by 3 mm on every side.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")));
        // 216 mm is 612.28 points and 303 mm is 858.90; the tolerance covers the rounding in
        // pdfinfo's output.
        EXPECT_NEAR(std::stod(m[1]), (210 + 6) / 25.4 * 72, 0.05);
        EXPECT_NEAR(std::stod(m[2]), (297 + 6) / 25.4 * 72, 0.05);
        EXPECT_NE(PlainForm(file).find("/Trapped /False"), std::string::npos);
        if (*c.pages) {
            // The second and third pages: green, then blue, where the
            // rectangle lies (about 1.5 by 1.5 inches in at 10 dpi).
            RunProgram({ "pdftoppm", "-r", "10", "-png", file.string(), (m_folder / "p").string() });
            // pdftoppm numbers its pictures by the page in the PDF, so the drawing's second page
            // comes out as p-1.png.
            const QImage second(QString::fromStdString((m_folder / "p-1.png").string()));
            const QImage third(QString::fromStdString((m_folder / "p-2.png").string()));
            ASSERT_FALSE(second.isNull());
            ASSERT_FALSE(third.isNull());
            // At 10 dpi this pixel is 3.0 by 2.5 inches into the sheet, or about 2.9 by 2.4 into
            // the page once the 3 mm of bleed is taken off, well inside the rectangle.
            EXPECT_GT(qGreen(second.pixel(30, 25)), 120);
            EXPECT_GT(qBlue(third.pixel(30, 25)), 150);
            // Removed so that a later case cannot load these pictures if its own rendering fails.
            fs::remove(m_folder / "p-1.png");
            fs::remove(m_folder / "p-2.png");
        }
    }
    // The boxes of the first sheet: the page is the trim, 3 mm more the bleed.
    const std::string boxes = Output({ "pdfinfo", "-box", (m_folder / "brochure.pdf").string() });
    std::smatch m;
    // The four numbers are left, bottom, right and top in points, measured from the sheet's
    // corner.
    ASSERT_TRUE(std::regex_search(boxes, m, std::regex("TrimBox: +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+)")))
        << boxes;
    const double bleed = 3 / 25.4 * 72;
    EXPECT_NEAR(std::stod(m[1]), bleed, 0.05);
    EXPECT_NEAR(std::stod(m[2]), bleed, 0.05);
    // 8.50 points of bleed and 595.28 of page width put the right edge of the trim at 603.78.
    EXPECT_NEAR(std::stod(m[3]), bleed + 210 / 25.4 * 72, 0.05);
    EXPECT_NEAR(std::stod(m[4]), bleed + 297 / 25.4 * 72, 0.05);
    ASSERT_TRUE(std::regex_search(boxes, m, std::regex("BleedBox: +([0-9.]+) +([0-9.]+) +([0-9.]+) +([0-9.]+)")));
    EXPECT_NEAR(std::stod(m[1]), 0, 0.05);
    EXPECT_NEAR(std::stod(m[4]), (297 + 6) / 25.4 * 72, 0.05);
}

// "Current page only" in the sheet publishes the page the view shows: the
// third page's blue rectangle alone. The publication readies the print
// settings first, titled as the document is.
TEST_F(PublishPdfTest, TheCurrentPageOnly)
{
    MakeThreePages(false);
    const int spread = doc->GetDocModel().GetSpreadIdForPageId(2);
    // Has to come before the command, which takes the current page from the view.
    view->SetCurrentSpread(spread);
    const fs::path file = m_folder / "current.pdf";
    g_fileChoice = file.wstring();
    // Emptied so that the title found at the end can only have been set by the publication.
    doc->GetPrintInfo().SetTitle(L"");
    QuarnUiGdi::PublishPdfPropertySheet::SetAnswer([](QuarnUiGdi::PublishPdfPropertySheet& sheet) {
        // The defaults, with the pages as the command told the settings.
        PublishPDFSettings& s = sheet.GetSettings();
        // Both numbers are read before the settings are replaced, as the fresh settings know
        // nothing of the document; SetDocumentPages then puts them back.
        const int count = s.GetPageCount(), current = s.GetCurrentPage();
        s = PublishPDFSettings();
        s.SetDocumentPages(count, current);
        sheet.ShowSettings();
        // Checked after ShowSettings, so that filling the controls from the settings cannot undo
        // the choice.
        sheet.CheckDlgButton(QuarnUiGdi::PublishPdfPropertySheet::IdCurrentPage, BST_CHECKED);
        return IDOK;
    });
    Command(ID_FILE_PUBLISH_PDF);
    view->SetCurrentSpread(doc->GetDocModel().GetSpreadIdForPageId(0));
    const std::string info = Output({ "pdfinfo", file.string() });
    EXPECT_EQ(InfoLine(info, "Pages"), "1") << info;
    RunProgram({ "pdftoppm", "-r", "10", "-png", file.string(), (m_folder / "c").string() });
    const QImage page(QString::fromStdString((m_folder / "c-1.png").string()));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(qBlue(page.pixel(30, 25)), 150);
    // White paper would pass the blue test as well, with 255; the rectangle's red is 40, so the
    // low red shows that the colour is really there.
    EXPECT_LT(qRed(page.pixel(30, 25)), 100);
    fs::remove(m_folder / "c-1.png");
    EXPECT_EQ(doc->GetPrintInfo().GetTitle(), CString(L"Spring Brochure"));
    EXPECT_EQ(doc->GetPrintInfo().GetAppName(), CString(L"Vectrine"));
}

TEST_F(PublishPdfTest, PageMarksGrowTheSheetAndStandOffThePage)
{
    MakeThreePages();
    const fs::path file = m_folder / "marked.pdf";
    Publish(file, [](PublishPDFSettings& s) {
        s.m_bPageMarks = s.m_bBleed = true;
        s.m_strPages = L"1";
        s.m_nRange = PublishPDFSettings::RangePages;
    });
    const std::string info = Output({ "pdfinfo", file.string() });
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) << info;
    // Half an inch each side for the marks (their gap and length), 3 mm of bleed.
    const double bleed = 3 / 25.4 * 72;
    // Each side gains 8.50 points of bleed and 36 for the marks, so the width is 595.28 + 89.01 =
    // 684.28 points.
    EXPECT_NEAR(std::stod(m[1]), 210 / 25.4 * 72 + 2 * (bleed + 36), 0.05);
    EXPECT_NEAR(std::stod(m[2]), 297 / 25.4 * 72 + 2 * (bleed + 36), 0.05);
    // The crop mark over the page's left edge, above the page: dark at 300
    // dpi where the edge runs, 9 to 36 points above the page's corner.
    RunProgram({ "pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-singlefile", "-gray", "-png", file.string(),
                 (m_folder / "marked").string() });
    const QImage sheet(QString::fromStdString((m_folder / "marked.png").string()));
    ASSERT_FALSE(sheet.isNull());
    fs::create_directories(VN_TEST_OUTPUT);
    // Kept as a smaller picture for a person to look at; the checks use the full one.
    sheet.scaledToWidth(400, Qt::SmoothTransformation).save(QStringLiteral(VN_TEST_OUTPUT "/sheet-with-marks-and-bleed.png"));
    const double corner = 36 + bleed;  // the page's top left, in points
    // The corner lies at 44.50 points, which is column 185 at 300 dpi; the row, 20 points higher
    // at 24.50, is 102, in the middle of the mark's length.
    const int column = int(std::lround(corner * 300 / 72));
    const int row = int(std::lround((corner - 20) * 300 / 72));
    int darkest = 255;
    // The mark is thin and may fall a pixel or so to either side after rounding, so the darkest of
    // seven neighbouring pixels decides.
    for (int x = column - 3; x <= column + 3; ++x)
        darkest = std::min(darkest, qGray(sheet.pixel(x, row)));
    EXPECT_LT(darkest, 128);
    // Beside it, the sheet is bare.
    EXPECT_GT(qGray(sheet.pixel(column - 40, row)), 240);
}

TEST_F(PublishPdfTest, PasswordsAndPermissions)
{
    MakeThreePages();
    // The flags say what is refused, the lines what qpdf should then report. In the third case all
    // flags are set but there is no master password, and everything stays allowed.
    struct Case {
        const char* name;
        int compatibility;
        const wchar_t* user;
        const wchar_t* master;
        bool noPrint, noModify, noCopy, noAnnots;
        // What qpdf reports, in its words.
        std::vector<std::string> lines;
    } cases[] = {
        { "everything refused", PublishPDFSettings::Pdf14, L"", L"Boss-91cd", true, true, true, true,
          { "R = 3", "extract for any purpose: not allowed", "print high resolution: not allowed",
            "modify annotations: not allowed", "modify other: not allowed" } },
        { "copying refused", PublishPDFSettings::Pdf14, L"", L"Boss-91cd", false, false, true, false,
          { "extract for any purpose: not allowed", "print high resolution: allowed", "modify other: allowed",
            "modify annotations: allowed" } },
        { "a user password alone restricts nothing", PublishPDFSettings::Pdf15, L"Open-7f3a", L"", true, true, true,
          true, { "extract for any purpose: allowed", "print high resolution: allowed", "modify other: allowed" } },
        { "forty bits at 1.3", PublishPDFSettings::Pdf13, L"", L"Boss-91cd", true, false, false, false,
          { "R = 2", "print low resolution: not allowed", "modify other: allowed" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_folder / "secure.pdf";
        Publish(file, [&](PublishPDFSettings& s) {
            s.m_nCompatibility = c.compatibility;
            // The password switches follow from the texts: an empty text means that no such
            // password is asked for.
            s.m_bUserPassword = *c.user != 0;
            s.m_strUserPassword = c.user;
            s.m_bMasterPassword = *c.master != 0;
            s.m_strMasterPassword = c.master;
            s.m_bNoPrinting = c.noPrint;
            s.m_bNoModifying = c.noModify;
            s.m_bNoCopying = c.noCopy;
            s.m_bNoAnnotations = c.noAnnots;
        });
        // A narrow copy of the case's user password for the command line, so the two must be
        // changed together. With none set, qpdf is given an empty password.
        std::string password = *c.user ? "Open-7f3a" : "";
        const std::string shown =
            Output({ "qpdf", "--show-encryption", password.empty() ? "--password=" : "--password=" + password,
                     file.string() });
        // The colon keeps the answers apart: "modify other: allowed" is not found within "modify
        // other: not allowed".
        for (const std::string& line : c.lines)
            EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
        if (*c.user) {
            // Nobody opens it without the password.
            int status = 0;
            // The status starts at 0, the value that would fail the check, so only a real failure
            // of pdfinfo passes.
            Output({ "pdfinfo", file.string() }, &status);
            EXPECT_NE(status, 0);
            EXPECT_EQ(InfoLine(Output({ "pdfinfo", "-upw", "Open-7f3a", file.string() }), "Pages"), "3");
        }
    }
}

TEST_F(PublishPdfTest, PasswordsAreKeptNowhere)
{
    MakeThreePages();
    const fs::path file = m_folder / "both.pdf";
    Publish(file, [](PublishPDFSettings& s) {
        s.m_bUserPassword = s.m_bMasterPassword = true;
        s.m_strUserPassword = L"Zq-user-4471";
        s.m_strMasterPassword = L"Zq-master-9902";
        s.m_bNoPrinting = true;
    });
    // Without a published file the search below would find nothing and prove nothing.
    ASSERT_TRUE(fs::exists(file));
    // The registry keeps its settings, not the passwords.
    PublishPDFSettings stored;
    // A fresh record shows what was really stored; the switch for the user password is kept
    // although its text is not.
    stored.LoadSettings();
    EXPECT_TRUE(stored.m_bUserPassword);
    EXPECT_TRUE(stored.m_bNoPrinting);
    // Messages still waiting are handled first, so that files written in response to them are
    // searched as well.
    PumpMessages(theApp);
    for (const std::string secret : { "Zq-user-4471", "Zq-master-9902" }) {
        // Widening character by character is correct only because the passwords are plain ASCII.
        std::u16string wide(secret.begin(), secret.end());
        // The same text as raw UTF-16 in the machine's byte order, two bytes a character, since a
        // wide string written to disk would escape the narrow search.
        const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        for (const auto& entry : fs::recursive_directory_iterator(s_world.root)) {
            if (!entry.is_regular_file())
                continue;
            const std::string bytes = FileBytes(entry.path());
            EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(utf16), std::string::npos) << entry.path();
        }
    }
}

TEST_F(PublishPdfTest, APasswordThePdfCannotHoldIsRefused)
{
    MakeThreePages();
    const fs::path file = m_folder / "refused.pdf";
    // The first password has letters that PDF's Latin encoding lacks; the second has 41
    // characters, more than the 32 bytes that the older standard encryption takes.
    for (const wchar_t* password : { L"\u0416\u0443\u043a", L"an-overlong-password-of-forty-characters!" }) {
        // Emptied each round so that the front entry belongs to this password.
        s_boxes.clear();
        Publish(file, [password](PublishPDFSettings& s) {
            s.m_bUserPassword = true;
            s.m_strUserPassword = password;
        });
        EXPECT_FALSE(fs::exists(file));
        ASSERT_FALSE(s_boxes.empty());
        EXPECT_NE(s_boxes.front().find(L"password"), std::wstring::npos);
    }
}

TEST_F(PublishPdfTest, PdfXNotesOpenActionAndLinearisation)
{
    MakeThreePages();
    const fs::path file = m_folder / "press.pdf";
    Publish(file, [](PublishPDFSettings& s) {
        s.m_nCompatibility = PublishPDFSettings::PdfX1a;
        // PDF/X ignores passwords.
        s.m_bUserPassword = true;
        s.m_strUserPassword = L"ignored";
        s.m_bImposition = s.m_bHintsAsNotes = true;
        // Both ways of fitting are asked for at once, and the file is expected to hold /FitH, the
        // fit to width.
        s.m_bFitPage = s.m_bFitWidth = true;
        s.m_bLinearise = true;
    });
    const std::string info = Output({ "pdfinfo", file.string() });
    EXPECT_EQ(InfoLine(info, "PDF version"), "1.3");
    EXPECT_EQ(InfoLine(info, "Encrypted"), "no");
    const std::string plain = PlainForm(file);
    for (const char* expected : { "/OutputIntents", "/S /GTS_PDFX", "(CGATS TR 001)", "/DestOutputProfile",
                                  "/GTS_PDFXVersion (PDF/X-1:2001)",
                                  "/GTS_PDFXConformance (PDF/X-1a:2001)", "/T (Tip)", "/T (Comment)", "/T (Note)",
                                  "/Name /Comment", "/FitH", "/Trapped /False" })
        EXPECT_NE(plain.find(expected), std::string::npos) << expected;
    int status = -1;
    // Asked of the published file itself, since the copy that PlainForm makes is written anew by
    // qpdf and says nothing of the original's layout.
    const std::string check = Output({ "qpdf", "--check-linearization", file.string() }, &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("no linearization errors"), std::string::npos) << check;
    // Process colour only: no RGB in a PDF/X-1a page.
    EXPECT_EQ(plain.find(" rg\n"), std::string::npos);

    // PDF/X-1 names its version without the conformance of X-1a.
    Publish(file, [](PublishPDFSettings& s) { s.m_nCompatibility = PublishPDFSettings::PdfX1; });
    // Publish begins with fresh settings, so the imposition and notes chosen for the first file do
    // not carry over to this one.
    const std::string x1 = PlainForm(file);
    EXPECT_NE(x1.find("/GTS_PDFXVersion (PDF/X-1:2001)"), std::string::npos);
    EXPECT_EQ(x1.find("/GTS_PDFXConformance"), std::string::npos);
    EXPECT_NE(x1.find("(CGATS TR 001)"), std::string::npos);
    // Without imposition the hints stay off the pages.
    EXPECT_EQ(x1.find("/Subtype /Text"), std::string::npos);
}

TEST_F(PublishPdfTest, AnErrorEndsThePublicationAndKeepsTheFileThatWasThere)
{
    MakeThreePages();
    const fs::path file = m_folder / "kept.pdf";
    Publish(file, [](PublishPDFSettings&) {});
    const std::string before = FileBytes(file);
    ASSERT_FALSE(before.empty());
    // A page wider than a PDF page can be (200 inches).
    doc->GetDocModel().SetDocSheetSize(CSize(72000 * 250, kA4Height));
    // Cleared after the first publication so that only the boxes of the failing one are counted.
    // 250 inches are 18000 points, above the 14400 that a PDF page may measure.
    s_boxes.clear();
    Publish(file, [](PublishPDFSettings&) {});
    // The replace question, then the error.
    ASSERT_EQ(s_boxes.size(), 2u);
    EXPECT_NE(s_boxes.back().find(L"page size"), std::wstring::npos) << s_boxes.back();
    // The bytes are compared because a file cut short by the failed attempt would still exist.
    EXPECT_EQ(FileBytes(file), before);
    // Nothing left beside it, and the program goes on.
    int files = 0;
    // Counts each name that begins with kept.pdf, so a leftover such as kept.pdf with a further
    // ending would raise the count to 2.
    for (const auto& entry : fs::directory_iterator(m_folder))
        files += entry.path().filename().string().rfind("kept.pdf", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1);
    doc->GetDocModel().SetDocSheetSize(CSize(kA4Width, kA4Height));
    Publish(file, [](PublishPDFSettings&) {});
    // Different bytes show that the file was written anew after the error, not merely left as it
    // was.
    EXPECT_NE(FileBytes(file), before);
    EXPECT_EQ(InfoLine(Output({ "pdfinfo", file.string() }), "Pages"), "3");
}

TEST_F(PublishPdfTest, AFileThatCannotBeOpenedIsOfferedAgain)
{
    MakeThreePages();
    s_boxes.clear();
    // The folder chosen is gone when the file is to be written.
    g_folderGoing = m_folder / "going";
    // The folder exists while the dialog is answered; AnswerFileDialog removes it just after OK,
    // before the program opens the file.
    fs::create_directories(g_folderGoing);
    Publish(g_folderGoing / "out.pdf", [](PublishPDFSettings&) {});
    // Retry and Cancel, answered Cancel: nothing was written anywhere.
    ASSERT_EQ(s_boxes.size(), 1u);
    // A search confined to position 0 tests that the text begins this way; the path that follows
    // is left open.
    EXPECT_EQ(s_boxes.front().rfind(L"Failed to open ", 0), 0u) << s_boxes.front();
    EXPECT_NE(s_boxes.front().find(L"press Retry."), std::wstring::npos);
    EXPECT_FALSE(fs::exists(m_folder / "going"));
}

TEST_F(PublishPdfTest, ACancelAfterTheFirstSheetLeavesThatSheet)
{
    MakeThreePages();
    const fs::path file = m_folder / "cancelled.pdf";
    // Presses Cancel as a click would, with the button's own command message. SendMessage returns
    // only once the message has been handled, so the cancel is known before the publication takes
    // its next step.
    CPublishPdfStatusDlg::SetStepHook([](CPublishPdfStatusDlg& status, UINT step) {
        if (step == 0)
            status.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                               reinterpret_cast<LPARAM>(status.GetDlgItem(IDCANCEL)->GetSafeHwnd()));
    });
    Publish(file, [](PublishPDFSettings&) {});
    int status = -1;
    const std::string info = Output({ "pdfinfo", file.string() }, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(InfoLine(info, "Pages"), "1");
    // The file must be complete in itself, with its closing tables written, and not merely hold
    // one page that a tolerant reader can show.
    EXPECT_EQ(RunProgram({ "qpdf", "--check", file.string() }), 0);
}

// The first page as pdftoppm draws it beside the view's own picture of it.
// Tolerance, once registered within 4 pixels: anti-aliased edges may differ;
// across the page the mean channel difference stays under 3 and under 1% of
// pixels differ by more than 48.
TEST_F(PublishPdfTest, TheFirstPageLooksAsTheViewShowsIt)
{
    // The view shows page hints as icons and margins as guides; a
    // publication shows neither.
    MakeThreePages(false);
    // Remembered because the preference belongs to the whole program; it is put back after the
    // comparison.
    const BOOL guides = CPreferences::View().IsShowGuides();
    CPreferences::View().SetShowGuides(FALSE);
    const fs::path file = m_folder / "look.pdf";
    Publish(file, [](PublishPDFSettings&) {});
    view->ZoomToSpread(doc->GetDocModel().GetSpreadIdForPageId(0));
    PumpMessages(theApp);
    // Forces the painting now, so that the picture does not show the view as it was before the
    // zoom and the change of guides.
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const QImage window = vn::user::WidgetOf(view->GetSafeHwnd())->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const Q2DLtGeneral toWindow = view->GetSpreadToDeviceTransform(doc->GetDocModel().GetSpreadIdForPageId(0));
    const CRect page = doc->GetDocModel().GetPageRect(0);
    Q2DDblPoint a(page.left, page.top), b(page.right, page.bottom);
    toWindow.ApplyTo(a);
    toWindow.ApplyTo(b);
    // The lesser and greater of each coordinate are taken so that the order of the corners does
    // not matter. QRect counts both corner pixels as inside, hence the 1 taken off: edges at 10
    // and 110 give pixels 10 to 109, a width of 100.
    const QRect onScreen = QRect(QPoint(int(std::lround(std::min(a.x, b.x))), int(std::lround(std::min(a.y, b.y)))),
                                 QPoint(int(std::lround(std::max(a.x, b.x))) - 1,
                                        int(std::lround(std::max(a.y, b.y))) - 1))
                               .intersected(window.rect());
    ASSERT_GT(onScreen.width(), 100);
    const QImage seen = window.copy(onScreen);
    // Rendered at exactly the size of the view's picture, as the two are compared pixel by pixel.
    RunProgram({ "pdftoppm", "-f", "1", "-l", "1", "-singlefile", "-png", "-scale-to-x",
                 std::to_string(seen.width()), "-scale-to-y", std::to_string(seen.height()), file.string(),
                 (m_folder / "page1").string() });
    const QImage printed =
        QImage(QString::fromStdString((m_folder / "page1.png").string())).convertToFormat(QImage::Format_RGB32);
    // The loops below read both pictures at the same coordinates, so they must not run on sizes
    // that differ.
    ASSERT_EQ(printed.size(), seen.size());
    fs::create_directories(VN_TEST_OUTPUT);
    // The view on the left, the PDF on the right, with a grey strip of 8 pixels between.
    QImage both(seen.width() * 2 + 8, seen.height(), QImage::Format_RGB32);
    both.fill(Qt::gray);
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            both.setPixel(x, y, seen.pixel(x, y));
            both.setPixel(seen.width() + 8 + x, y, printed.pixel(x, y));
        }
    EXPECT_TRUE(both.save(QStringLiteral(VN_TEST_OUTPUT "/first-page-view-and-pdf.png")));
    QImage diff(seen.size(), QImage::Format_RGB32);
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb p = seen.pixel(x, y), q = printed.pixel(x, y);
            // Differences are taken from 255, so equal pixels come out white and the places that
            // differ stand out darker.
            diff.setPixel(x, y, qRgb(255 - std::abs(qRed(p) - qRed(q)), 255 - std::abs(qGreen(p) - qGreen(q)), 255 - std::abs(qBlue(p) - qBlue(q))));
        }
    diff.save(QStringLiteral(VN_TEST_OUTPUT "/first-page-diff.png"));
    // The window's picture and the page are registered first: the page's
    // place in the window is known to a few pixels (its frame and rounding).
    auto compare = [&](int dx, int dy, double& mean, double& share) {
        double total = 0;
        long distant = 0, count = 0;
        // The page's outermost pixels belong to its border and shadow in the view.
        for (int y = 6; y < seen.height() - 6; ++y)
            for (int x = 6; x < seen.width() - 6; ++x) {
                // The margin of 6 also keeps the shifted position inside the picture: with shifts
                // of up to 4, x + dx runs from 2 to the width less 3.
                const QRgb p = seen.pixel(x, y), q = printed.pixel(x + dx, y + dy);
                // The largest of the three channel differences counts: (200, 30, 30) against (190,
                // 90, 30) gives 60, which is over 48 and so adds to the distant pixels.
                const int d = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                         std::abs(qBlue(p) - qBlue(q)) });
                total += d;
                distant += d > 48 ? 1 : 0;
                ++count;
            }
        mean = total / count;
        share = double(distant) / count;
    };
    // Start values that the first shift is bound to beat, since a mean difference cannot exceed
    // 255.
    double mean = 1e9, share = 1;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            double m = 0, f = 0;
            compare(dx, dy, m, f);
            // The mean alone picks the best of the 81 shifts; the share is taken from that same
            // shift, so both limits below are judged on one placement.
            if (m < mean) {
                mean = m;
                share = f;
            }
        }
    CPreferences::View().SetShowGuides(guides);
    EXPECT_LT(mean, 3.0);
    EXPECT_LT(share, 0.01);
}

} // namespace
