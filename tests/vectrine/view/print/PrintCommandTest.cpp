// The print commands of a drawing: the sheet opened for the document and its
// selection, printing, keeping the settings, and printing from the preview.
#include "../../model/CoreTestSupport.h"
#include "../../model/objects/ObjectsTestSupport.h"

#include "Vectrine/PrintRes.h"
#include "commands/targets/PrintCt.h"
#include "dialogs/files/PrintPropertySheet.h"
#include "model/document/DocHint.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/selection/Selection.h"
#include "model/document/VnDocPrintInfo.h"

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

// A print target whose file dialog answers a fixed path.
class CTestPrintCt : public CPrintCt
{
public:
    // Stands in for the file dialog, so a command can run to its end unattended. An empty m_answer
    // returns FALSE, like a dialog closed without a file.
    BOOL AskPrintFile(CString& path, BOOL) override
    {
        path = m_answer;
        return !m_answer.IsEmpty();
    }
    CString m_answer;
};

// A view of the document that only notes the hints it hears.
class CHintView : public CView
{
public:
    void OnDraw(CDC*) override {}
    // Only the hint number is kept, which is enough to tell which kind of refresh was sent.
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(static_cast<unsigned>(hint)); }
    std::vector<unsigned> hints;
};

// Gives each test a titled document of three pages and a print target bound to it. The sheet is
// driven by an answer function set on the sheet's class before the command runs.
class PrintCommandTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        m_doc = std::make_unique<CVectrineDoc>();
        // An MFC document normally deletes itself when its last view goes. The unique_ptr owns
        // this one, so that has to be off or removing m_view would delete it twice.
        m_doc->m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(612000, 792000));
        m_doc->SetDocModel(model);
        // One page exists already, so two more make the three that the tests count on.
        ASSERT_TRUE(m_doc->InsertPages(1, 2));
        m_doc->SetTitle(L"Plan");
        m_target.Bind(m_doc.get(), nullptr);
    }
    void TearDown() override
    {
        // The answer belongs to the class and outlives the test, while the functions set here
        // capture the test's locals by reference. One left behind would reach into variables that
        // are gone.
        CPrintPropertySheet::SetTestAnswer(nullptr);
        CPrintPropertySheet::ForgetCurrentPrinter();
        // Only the preview test attaches the view. It is a member that lives longer than the
        // document, so it is detached before the document goes.
        if (m_view.GetDocument() != nullptr)
            m_doc->RemoveView(&m_view);
        m_doc.reset();
        CoreTest::TearDown();
    }
    // Sends the command the way MFC routes a menu choice. True means the command was handled, not
    // that something was printed: a cancelled sheet gives true as well.
    bool Command(UINT id) { return m_target.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; }

    std::unique_ptr<CVectrineDoc> m_doc;
    CTestPrintCt m_target;
    CHintView m_view;
    TestSupport::TempFolder m_folder;
};

} // namespace

// The sheet opens on the current page (the selection's spread when there is
// a selection, offering it as the range) out of the document's page count.
TEST_F(PrintCommandTest, TheSheetOpensOnTheSelectionsPageOrTheCurrentOne)
{
    // Spreads count from 0 and pages from 1, so an object on spread 2 must open the sheet on page
    // 3. Without a selection the spread is not used.
    struct Case { bool select; int spread; int page; bool selection; };
    for (const Case& c : { Case { false, 0, 1, false }, Case { true, 2, 3, true }, Case { true, 1, 2, true } }) {
        CSelection& selection = m_doc->GetSelection();
        // The document is shared by the cases, so the selection left by the one before has to be
        // emptied.
        selection.SetObjects(CBaseDoVector());
        auto object = ObjectsTest::MakeRect(CRect(72000, 72000, 144000, 144000));
        if (c.select) {
            m_doc->GetSpread(c.spread)->AddObject(object.Get());
            selection.SetSingle(object.Get(), c.spread);
        }
        // No case expects page 0, so a sheet that never opened fails the checks below.
        int page = 0, count = 0;
        bool offered = false;
        CPrintPropertySheet::SetTestAnswer([&](CPrintPropertySheet& sheet) {
            page = sheet.GetCurrentPage();
            count = sheet.GetPageCount();
            offered = sheet.GetSelectionExists();
            return static_cast<INT_PTR>(IDCANCEL);
        });
        EXPECT_TRUE(Command(ID_FILE_PRINT));
        EXPECT_EQ(page, c.page) << c.spread;
        EXPECT_EQ(count, 3);
        EXPECT_EQ(offered, c.selection);
    }
}

// OK prints what the sheet chose; both print commands do.
TEST_F(PrintCommandTest, OkPrintsTheChosenPagesToTheFile)
{
    ASSERT_TRUE(TestSupport::HasProgram("pdfinfo"));
    struct Case { UINT command; int range; std::vector<int> pages; int expected; };
    int n = 0;
    // The range of all pages ignores the empty list and gives 3 pages; the list 3, 1 gives 2.
    for (const Case& c : { Case { ID_FILE_PRINT, CPrintPropertySheet::RangeAll, {}, 3 },
                           Case { ID_FILE_PRINT_DIRECT, CPrintPropertySheet::RangePages, { 3, 1 }, 2 } }) {
        // A new name for each case keeps the page count from being read out of the previous job's
        // file.
        const std::string name = "job" + std::to_string(n++) + ".pdf";
        m_target.m_answer = Win(m_folder.Native(name.c_str()));
        CPrintPropertySheet::SetTestAnswer([&](CPrintPropertySheet& sheet) {
            sheet.SetPrinterName(L"PDF");
            sheet.SetPaper(2159, 2794);
            sheet.SetPrintTo(CPrintPropertySheet::ToFile);
            sheet.SetRangeType(c.range);
            sheet.SetPageNumbers(c.pages);
            return static_cast<INT_PTR>(IDOK);
        });
        EXPECT_TRUE(Command(c.command));
        std::string output;
        ASSERT_EQ(TestSupport::RunProgram({ "pdfinfo", m_folder.Native(name.c_str()) }, &output), 0) << name;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(output, m, std::regex("Pages:\\s+(\\d+)")));
        EXPECT_EQ(std::stoi(m[1]), c.expected) << name;
    }
}

// "Save Settings" keeps the sheet's choice in the document without printing;
// Cancel changes nothing.
TEST_F(PrintCommandTest, SaveSettingsKeepsTheChoiceWithoutPrinting)
{
    // A path is ready although none should be used. Without it a job started by mistake would have
    // nowhere to write, and the last check would prove nothing.
    m_target.m_answer = Win(m_folder.Native("never.pdf"));
    // Cancel comes first, while the document still has its initial single copy and no separations.
    // After saving, the copies would be 4 and the check for 1 would fail.
    for (const INT_PTR answer : { static_cast<INT_PTR>(IDCANCEL), CPrintPropertySheet::kSaveSettings }) {
        CPrintPropertySheet::SetTestAnswer([&](CPrintPropertySheet& sheet) {
            sheet.SetSeparations(true);
            sheet.SetCopies(4);
            return answer;
        });
        EXPECT_TRUE(Command(ID_FILE_PRINT));
        const bool saved = answer == CPrintPropertySheet::kSaveSettings;
        EXPECT_EQ(m_doc->GetPrintInfo().GetSeparations(), saved);
        EXPECT_EQ(m_doc->GetPrintInfo().GetCopies(), saved ? 4 : 1);
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Native("never.pdf")));
}

// Printing from the preview refreshes the preview with the print-settings
// hint once the sheet was confirmed; a cancelled sheet sends nothing.
TEST_F(PrintCommandTest, PrintFromThePreviewRefreshesItUnlessCancelled)
{
    m_doc->AddView(&m_view);
    m_target.m_answer = Win(m_folder.Native("preview.pdf"));
    struct Case { INT_PTR answer; bool hint; };
    for (const Case& c : { Case { IDCANCEL, false }, Case { IDOK, true } }) {
        // Hints from attaching the view or from the previous case must not count for this one.
        m_view.hints.clear();
        CPrintPropertySheet::SetTestAnswer([&](CPrintPropertySheet& sheet) {
            sheet.SetPrinterName(L"PDF");
            sheet.SetPrintTo(CPrintPropertySheet::ToFile);
            return c.answer;
        });
        EXPECT_TRUE(Command(ID_PREVIEW_FILE_PRINT));
        // The hint is searched for among those heard, so other hints sent during a print do no
        // harm.
        const bool sawHint = std::find(m_view.hints.begin(), m_view.hints.end(), unsigned(DocHint::PrintSettings)) !=
                             m_view.hints.end();
        EXPECT_EQ(sawHint, c.hint) << c.answer;
    }
}

// Page lists: ranges either way, blanks, and anything outside the document
// or not a list refused.
TEST(PrintPageList, ReadsRangesAndRefusesTheRest)
{
    // The document is taken to have 6 pages, so 6 is the last number accepted and 7 is refused. A
    // falling range keeps its direction: 4 - 2 reads as 4, 3, 2.
    struct Case { const wchar_t* text; bool ok; std::vector<int> pages; };
    for (const Case& c : { Case { L"1-3, 6", true, { 1, 2, 3, 6 } }, Case { L" 4 - 2 ", true, { 4, 3, 2 } },
                           Case { L"5", true, { 5 } }, Case { L"", false, {} }, Case { L"0", false, {} },
                           Case { L"7", false, {} }, Case { L"1,", false, {} }, Case { L"1-", false, {} },
                           Case { L"a", false, {} }, Case { L"1;2", false, {} },
                           Case { L"1234567", false, {} } }) {
        std::vector<int> pages;
        EXPECT_EQ(CPrintPropertySheet::ParsePageList(c.text, 6, pages), c.ok) << CStringA(c.text).GetString();
        // What a refused text leaves in the list is not checked, so callers should go by the
        // result alone.
        if (c.ok) {
            EXPECT_EQ(pages, c.pages) << CStringA(c.text).GetString();
        }
    }
}
