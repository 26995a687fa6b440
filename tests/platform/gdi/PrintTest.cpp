// Printer device contexts, with a PDF file as the output device.
#include "GdiTestUtil.h"

#include <cstdio>
#include <fstream>
#include <regex>

namespace {

// Returns what the pdfinfo tool prints, error output included, so a failed match can show the
// reason. If the tool cannot be started the result is empty and the caller's regex assertion
// fails.
std::string PdfInfo(const std::string &path)
{
    std::string cmd = "pdfinfo '" + path + "' 2>&1";
    std::string out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// One print job and what its file must report. The expected size is in points, 1/72 inch, after
// the orientation is applied, so landscape letter is 792 by 612. The custom sheet of 1000 tenths
// of a millimetre is 100 / 25.4 * 72 = 283.46 points wide.
struct Job {
    const char *name;
    short paper;  // 0: a custom size in tenths of a millimetre
    short customW, customH;
    short orientation;
    int pages;
    double widthPt, heightPt;
};

TEST(Print, PdfJobsHaveTheirPagesAndPaperSize)
{
    const Job jobs[] = {
        {"a4-portrait", DMPAPER_A4, 0, 0, DMORIENT_PORTRAIT, 3, 595.28, 841.89},
        {"letter-landscape", DMPAPER_LETTER, 0, 0, DMORIENT_LANDSCAPE, 2, 792, 612},
        {"a5-portrait", DMPAPER_A5, 0, 0, DMORIENT_PORTRAIT, 1, 419.53, 595.28},
        {"custom-100x150mm", 0, 1000, 1500, DMORIENT_PORTRAIT, 2, 283.46, 425.20},
    };
    for (const Job &j : jobs) {
        DEVMODEW dm{};
        dm.dmSize = sizeof dm;
        // dmFields tells the driver which members count, so the zero paper size of a custom job,
        // or the zero width and length of a named one, is not taken as a request.
        dm.dmFields = DM_ORIENTATION | (j.paper ? DM_PAPERSIZE : DM_PAPERWIDTH | DM_PAPERLENGTH);
        dm.dmPaperSize = j.paper;
        dm.dmPaperWidth = j.customW;
        dm.dmPaperLength = j.customH;
        dm.dmOrientation = j.orientation;
        HDC dc = CreateDCW(L"WINSPOOL", L"PDF", nullptr, &dm);
        ASSERT_NE(dc, nullptr) << j.name;
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
        // Points become device pixels at 600 dpi: A4 is 595.28 / 72 * 600, about 4961 wide. The
        // tolerance of 2 absorbs rounding.
        EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), j.widthPt / 72 * 600, 2) << j.name;
        EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), j.heightPt / 72 * 600, 2) << j.name;
        std::string path = ::testing::TempDir() + j.name + ".pdf";
        // This widens byte by byte, which keeps the path intact only while it is plain ASCII.
        std::wstring wpath(path.begin(), path.end());
        DOCINFOW di{sizeof di, L"Test job", wpath.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &di), 0);
        for (int p = 0; p < j.pages; ++p) {
            ASSERT_GT(StartPage(dc), 0);
            // Units are tenths of a millimetre with y pointing up, so positions down the page are
            // negative; the rectangle starts 10 mm from the left and top.
            SetMapMode(dc, MM_LOMETRIC);
            Rectangle(dc, 100, -100, 1000, -600);
            TextOutW(dc, 100, -700, L"Page", 4);
            ASSERT_GT(EndPage(dc), 0);
        }
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        // The file is read only after EndDoc, which completes the document.
        std::string info = PdfInfo(path);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) << info;
        EXPECT_EQ(std::stoi(m[1]), j.pages) << j.name;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) << info;
        EXPECT_NEAR(std::stod(m[1]), j.widthPt, 1.0) << j.name;
        EXPECT_NEAR(std::stod(m[2]), j.heightPt, 1.0) << j.name;
    }
}

TEST(Print, AbortedJobsLeaveNoFile)
{
    HDC dc = CreateDCW(L"WINSPOOL", L"PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    std::string path = ::testing::TempDir() + "aborted.pdf";
    // A file left by an earlier run would make the check for a missing file fail.
    std::remove(path.c_str());
    std::wstring wpath(path.begin(), path.end());
    DOCINFOW di{sizeof di, L"Aborted", wpath.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    StartPage(dc);
    Rectangle(dc, 0, 0, 100, 100);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(std::ifstream(path).good());
    // The abort procedure can stop a job at the end of a page.
    ASSERT_GT(StartDocW(dc, &di), 0);
    // Returning FALSE from the procedure asks for the job to be cancelled; EndPage then reports
    // SP_APPABORT instead of success.
    SetAbortProc(dc, [](HDC, int) -> BOOL { return FALSE; });
    StartPage(dc);
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_FALSE(std::ifstream(path).good());
    DeleteDC(dc);
}

TEST(Print, OutputNamesInTheProgramsFormReachTheirFile)
{
    // The program's file dialogs answer with "C:\\folder\\name.pdf".
    const std::string path = ::testing::TempDir() + "windows-form.pdf";
    std::remove(path.c_str());
    // Builds the Windows spelling of the path: /tmp/windows-form.pdf would become
    // C:\tmp\windows-form.pdf.
    std::wstring wpath = L"C:";
    for (char c : path)
        wpath += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    HDC dc = CreateDCW(L"WINSPOOL", L"PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof di, L"Windows form", wpath.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    Rectangle(dc, 0, 0, 100, 100);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    // Looking under the original path shows that the drive was dropped and the backslashes were
    // turned back into slashes.
    EXPECT_TRUE(std::ifstream(path).good());
    std::remove(path.c_str());
}

// Both calls must fail without starting a job, so the DC can be deleted with no EndDoc or
// AbortDoc.
TEST(Print, PagesAreNeededInOrder)
{
    HDC dc = CreateDCW(L"WINSPOOL", L"PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
    DOCINFOW noFile{sizeof(DOCINFOW), L"No file", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &noFile), SP_ERROR);  // the PDF device needs a file to write
    DeleteDC(dc);
}

TEST(Print, UnknownPrintersAreRefused)
{
    EXPECT_EQ(CreateDCW(L"WINSPOOL", L"No Such Printer 42", nullptr, nullptr), nullptr);
    DEVMODEW dm{};
    // With mode 0 the call fills nothing and returns the buffer size a caller must provide.
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, (LPWSTR)L"PDF", nullptr, nullptr, 0), (LONG)sizeof(DEVMODEW));
    // With DM_OUT_BUFFER it writes the defaults and returns 1, which is IDOK. This is an assertion
    // because the checks below read the filled structure.
    ASSERT_EQ(DocumentPropertiesW(nullptr, nullptr, (LPWSTR)L"PDF", &dm, nullptr, DM_OUT_BUFFER), 1);
    EXPECT_EQ(dm.dmSize, sizeof(DEVMODEW));
    EXPECT_TRUE(dm.dmFields & DM_PAPERSIZE);
}

}  // namespace
