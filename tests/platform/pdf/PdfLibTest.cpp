// The PDF publishing calls as a publisher uses them: a document replaces its
// file only when complete, an error fails it once and leaves the file that
// was there, and what the finishing adds (notes) reads back.
#include <vnpdflib.h>

#include <TestSupport/Programs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Holds what Note hears. Its address travels through PDF_new2 as the opaque pointer, so it has to
// outlive the PDF made with it.
struct Errors {
    std::vector<std::string> messages;
};

// Returns normally to the library, so the failing call comes back to the test. One entry per
// report lets the tests count how often an error was told.
void Note(PDF* p, int, const char* message)
{
    static_cast<Errors*>(PDF_get_opaque(p))->messages.emplace_back(message);
}

// Reads in binary so that no byte is changed. A file that cannot be opened gives an empty string,
// so a comparison with the old text also fails when the file is gone.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PdfLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep runs that go on at the same time out of each
        // other's folders.
        m_folder = fs::temp_directory_path() / ("vnpdf-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
        m_pdf = PDF_new2(&Note, nullptr, nullptr, nullptr, &m_errors);
    }
    void TearDown() override
    {
        // Also runs after a failed ASSERT, when a document may still be open, so the PDF is
        // deleted before the folder it writes to.
        PDF_delete(m_pdf);
        fs::remove_all(m_folder);
    }

    // The folder's files but the given one.
    std::vector<std::string> Others(const fs::path& file) const
    {
        std::vector<std::string> names;
        // The iterator gives paths as m_folder / name, the form in which the tests build theirs,
        // so comparing whole paths is enough.
        for (const auto& entry : fs::directory_iterator(m_folder))
            if (entry.path() != file)
                names.push_back(entry.path().filename().string());
        return names;
    }

    void RedSquarePage()
    {
        PDF_begin_page(m_pdf, 200, 100);
        PDF_setcolor(m_pdf, "fill", "rgb", 1, 0, 0, 0);
        PDF_rect(m_pdf, 10, 10, 50, 50);
        PDF_fill(m_pdf);
        PDF_end_page(m_pdf);
    }

    fs::path m_folder;
    Errors m_errors;
    PDF* m_pdf { nullptr };
};

TEST_F(PdfLibTest, TheDocumentReplacesItsFileOnlyWhenComplete)
{
    const fs::path file = m_folder / "out.pdf";
    std::ofstream(file) << "the file that was there";
    ASSERT_EQ(PDF_begin_document(m_pdf, file.c_str(), 0, ""), 1);
    // A page is needed here: a document closed without one leaves the old file in place, as
    // NothingWrittenLeavesTheFileAsItWas shows.
    RedSquarePage();
    // Meanwhile the old file stands, with the new one beside it.
    EXPECT_EQ(Bytes(file), "the file that was there");
    EXPECT_EQ(Others(file).size(), 1u);
    PDF_close(m_pdf);
    EXPECT_TRUE(m_errors.messages.empty());
    // Searching backwards from position 0 can match only at the start, so 0 means that the file
    // begins with this header.
    EXPECT_EQ(Bytes(file).rfind("%PDF-1.4", 0), 0u);
    EXPECT_TRUE(Others(file).empty());
    // qpdf ends with 0 only when it found neither errors nor warnings.
    EXPECT_EQ(TestSupport::RunProgram({ "qpdf", "--check", file.string() }), 0);
}

TEST_F(PdfLibTest, AnErrorFailsTheDocumentOnceAndKeepsTheFileThatWasThere)
{
    const fs::path file = m_folder / "out.pdf";
    std::ofstream(file) << "the file that was there";
    ASSERT_EQ(PDF_begin_document(m_pdf, file.c_str(), 0, ""), 1);
    RedSquarePage();
    PDF_begin_page(m_pdf, 20000, 100);  // wider than a PDF page can be
    // The page before was valid, so this one message comes from the page that is too wide.
    ASSERT_EQ(m_errors.messages.size(), 1u);
    EXPECT_TRUE(PDF_failed(m_pdf));
    // Later calls do nothing and report nothing.
    PDF_set_parameter(m_pdf, "compatibility", "9.9");
    RedSquarePage();
    PDF_close(m_pdf);
    EXPECT_EQ(m_errors.messages.size(), 1u);
    EXPECT_EQ(Bytes(file), "the file that was there");
    EXPECT_TRUE(Others(file).empty());
}

TEST_F(PdfLibTest, ADocumentThatCannotBeWrittenIsNotBegun)
{
    const fs::path readOnly = m_folder / "read-only.pdf";
    std::ofstream(readOnly) << "kept";
    ::chmod(readOnly.c_str(), 0444);
    // Permission bits do not stop root, so for root the read-only file is expected to be accepted.
    const bool root = ::geteuid() == 0;
    struct Case {
        fs::path path;
        bool refused;
    } cases[] = {
        { m_folder / "missing" / "out.pdf", true },
        { m_folder, true },  // a folder
        { readOnly, !root },
    };
    for (const Case& c : cases) {
        // A new PDF for each case, since one that has failed ignores later calls. Deleting it
        // without a page leaves "kept" intact even where the file was accepted.
        PDF* p = PDF_new2(&Note, nullptr, nullptr, nullptr, &m_errors);
        EXPECT_EQ(PDF_begin_document(p, c.path.c_str(), 0, "") == -1, c.refused) << c.path;
        PDF_delete(p);
    }
    EXPECT_EQ(Bytes(readOnly), "kept");
}

TEST_F(PdfLibTest, NothingWrittenLeavesTheFileAsItWas)
{
    const fs::path file = m_folder / "out.pdf";
    std::ofstream(file) << "the file that was there";
    ASSERT_EQ(PDF_begin_document(m_pdf, file.c_str(), 0, ""), 1);
    PDF_close(m_pdf);
    EXPECT_TRUE(m_errors.messages.empty());
    EXPECT_EQ(Bytes(file), "the file that was there");
    EXPECT_TRUE(Others(file).empty());
}

TEST_F(PdfLibTest, ValuesTheDocumentCannotHoldAreErrors)
{
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        { "userpassword", std::string(33, 'x') },
        { "compatibility", "2.0" },
        { "pdfx", "PDF/X-4" },
    };
    for (const Case& c : cases) {
        // With its own list and its own PDF, the single message must come from this case. A shared
        // PDF would be silent after its first failure.
        Errors errors;
        PDF* p = PDF_new2(&Note, nullptr, nullptr, nullptr, &errors);
        PDF_set_parameter(p, c.key, c.value.c_str());
        EXPECT_EQ(errors.messages.size(), 1u) << c.key;
        PDF_delete(p);
    }
    // 32 bytes is what the security handler holds.
    Errors errors;
    PDF* p = PDF_new2(&Note, nullptr, nullptr, nullptr, &errors);
    PDF_set_parameter(p, "masterpassword", std::string(32, 'x').c_str());
    EXPECT_TRUE(errors.messages.empty());
    PDF_delete(p);
}

TEST_F(PdfLibTest, NotesKeepTheirTextTitleAndIcon)
{
    const fs::path file = m_folder / "notes.pdf";
    ASSERT_EQ(PDF_begin_document(m_pdf, file.c_str(), 0, ""), 1);
    PDF_begin_page(m_pdf, 200, 100);
    // The text mixes a UTF-8 letter, quotes and parentheses, the marks that enclose a PDF string,
    // to show that each survives the writing.
    PDF_add_note(m_pdf, 10, 10, 60, 40, "\xc5\xbd\x75\x6b \"quoted\" (paren)", "Comment", "comment", 0);
    PDF_end_page(m_pdf);
    PDF_close(m_pdf);
    std::string json;
    ASSERT_EQ(TestSupport::RunProgram({ "qpdf", "--json=2", "--json-key=qpdf", file.string() }, &json), 0);
    // qpdf's JSON puts "u:" before text and a slash before names, and escapes the quotes once
    // more, hence the backslashes expected here.
    EXPECT_NE(json.find("\"/Contents\": \"u:\xc5\xbduk \\\"quoted\\\" (paren)\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"/T\": \"u:Comment\""), std::string::npos);
    EXPECT_NE(json.find("\"/Name\": \"/Comment\""), std::string::npos);
    EXPECT_NE(json.find("\"/Open\": false"), std::string::npos);
}

} // namespace
