// Contexts that draw through device contexts: a metafile recording played
// back matches drawing straight into a bitmap; a PDF context's file has its
// pages, their size and what was drawn on them.
#include <vngdi.h>
#include "RenderCheck.h"
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

// POSIX leaves the declaration of this variable to the program. It is passed on below so that the
// tools started by the tests run in the same environment.
extern char **environ;

using namespace QuarnGDI;
using namespace rendercheck;

namespace {

// A small drawing in document units over (0, 0, 20000, 15000): a red
// rectangle, a black outlined band, a graded ellipse-ish polygon laid half
// transparent (over the rectangle when asked) and a run of text.
class CScene : public CRenderer {
public:
    explicit CScene(bool overlap) : m_overlap(overlap)
    {
        // A new linear fill comes with stops of its own, which would otherwise mix with the two
        // added here.
        m_ramp.Clear();
        m_ramp.Add(CColourIntPair(CRGBColour(RGB(0, 160, 0)), 0));
        m_ramp.Add(CColourIntPair(CRGBColour(RGB(0, 0, 200)), 10000));
        // The control points lie at the left and right edges of the band drawn below, so the ramp
        // runs over its full width.
        m_ramp.SetControls(CPoint(2000, 0), CPoint(18000, 0));
        m_half.SetLevel(128);
    }
    void Render(CRenderContextStack *pStack) override
    {
        {
            // Each shape has a block of its own, so that its brush or pen is taken off the stack
            // before the next shape is drawn.
            CBrushSession brush(pStack, &m_red, nullptr);
            pStack->DrawRectangle(CRect(1000, 1000, 9000, 7000));
        }
        {
            CPenSession pen(pStack, &m_black, nullptr, &m_line);
            pStack->DrawLine(CPoint(1000, 13000), CPoint(19000, 13000));
        }
        {
            CBrushSession brush(pStack, &m_ramp, &m_half);
            // From 4000 to 7500 the band crosses the red rectangle, which ends at 7000; from 8000
            // it lies clear of it.
            const int top = m_overlap ? 4000 : 8000;
            pStack->DrawRectangle(CRect(2000, top, 18000, top + 3500));
        }
        LOGFONTW lf {};
        // A negative height asks for the height of the characters rather than of the whole cell.
        lf.lfHeight = -2500;
        // The structure starts zeroed and one place is left unwritten, so the name always ends in
        // a null.
        std::wcsncpy(lf.lfFaceName, L"DejaVu Sans", LF_FACESIZE - 1);
        CFontSession font(pStack, lf);
        CBrushSession brush(pStack, &m_black, nullptr);
        pStack->TextOutW(11000, 4000, L"HIH", 3);
    }

private:
    bool m_overlap;
    CFillSolid m_red { RGB(220, 0, 0) };
    CFillSolid m_black { RGB(0, 0, 0) };
    CFillLinear m_ramp;
    CTransparencyFlat m_half;
    CLineStyleSolid m_line { 600 };
};

const CRect kRender(0, 0, 20000, 15000);

// Straight into a bitmap of the device size, over white.
Kernel::CPtr<CLtBitmap> Direct(CRenderer &scene, const CSize &size)
{
    CBitmapRC rc;
    EXPECT_TRUE(rc.Create(size, kRender));
    CRenderContextStack stack(&rc);
    scene.Render(&stack);
    return Kernel::CPtr<CLtBitmap>(rc.GetBitmap());
}

// Mean difference of the colour channels, and the share of pixels off by more than 40.
void Compare(const CLtBitmap &a, const CLtBitmap &b, double &mean, double &farShare)
{
    double sum = 0;
    int offCount = 0;
    // The size is taken from the first bitmap alone, so the second must be at least as large, and
    // neither may be empty.
    const int n = a.Width() * a.Height();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const DWORD p = Pixel(a, x, y), q = Pixel(b, x, y);
            // A pixel's difference is that of its worst channel, so an error in one channel is not
            // thinned out by two that agree.
            const int d = std::max({ std::abs(Red(p) - Red(q)), std::abs(Green(p) - Green(q)), std::abs(Blue(p) - Blue(q)) });
            sum += d;
            if (d > 40) ++offCount;
        }
    mean = sum / n;
    farShare = double(offCount) / n;
}

std::string RunProgram(const std::vector<std::string> &args)
{
    // The pipe carries the program's standard output back. Its exit status is not looked at, and a
    // program that cannot be started gives an empty string, so a missing tool shows up as a failed
    // match in the calling test.
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char *> argv;
    // The spawn call wants pointers to non-const characters but does not change them. They point
    // into the caller's strings, which outlive the call.
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The program is looked up on the PATH. The result is an error number and not -1, with 0
    // meaning that it was started.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the writing end must be closed before reading: while it is open, read
    // never reports the end and the loop would hang.
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t got;
    while (rc == 0 && (got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(got));
    close(fds[0]);
    // Waiting comes after all output is read. The other way round, a program that filled the pipe
    // would block while this one waited for it.
    if (rc == 0) waitpid(pid, nullptr, 0);
    return out;
}

std::filesystem::path TempDir()
{
    // The process number keeps test programs that run side by side apart. Within one process the
    // folder is the same each time, so each test removes it when done.
    auto dir = std::filesystem::temp_directory_path() / ("quarngdi-dc-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(QuarnGDIDeviceContext, MetafileRecordingPlaysBackAsDrawnDirectly)
{
    struct Case {
        bool enhanced;
        bool overlap;  // a Windows metafile keeps no alpha: no translucency over other shapes
    };
    for (const Case c : { Case { true, true }, Case { false, false } }) {
        CScene scene(c.overlap);
        const CRect dev = CWindowsMetaFileRC::CalculateDevRect(kRender, 7200, 72);
        // 20000 units at 7200 to the inch and 72 pixels to the inch make 200 pixels, and 15000
        // make 150.
        ASSERT_EQ(dev, CRect(0, 0, 200, 150));
        CEnhMetafile emf;
        CMetafile wmf;
        HDC rec = c.enhanced ? emf.Create(dev, 72) : wmf.Create(dev);
        ASSERT_NE(rec, nullptr);
        {
            // The context lives in a block of its own, so it has finished with the recording
            // before the metafile is closed below.
            CWindowsMetaFileRC rc(c.enhanced);
            ASSERT_TRUE(rc.InitOnDC(rec, dev, 72, kRender));
            rc.Render(&scene);
        }
        CLocalScreenRC played(CRect(0, 0, 200, 150));
        // The recording holds only the shapes, so the white that the direct drawing starts from
        // has to be laid down first.
        played.Erase(RGB(255, 255, 255));
        if (c.enhanced) {
            HENHMETAFILE h = emf.Close();
            ASSERT_NE(h, nullptr);
            const RECT all { 0, 0, 200, 150 };
            // An enhanced metafile is fitted into the rectangle given; the Windows metafile below
            // takes none and plays by its own mapping.
            ASSERT_TRUE(::PlayEnhMetaFile(played.GetBitmapDC(), h, &all));
        } else {
            HMETAFILE h = wmf.Close();
            ASSERT_NE(h, nullptr);
            ASSERT_TRUE(::PlayMetaFile(played.GetBitmapDC(), h));
        }
        const Kernel::CPtr<CLtBitmap> direct = Direct(scene, CSize(200, 150));
        double mean = 0, farShare = 0;
        Compare(*played.GetBitmap(), *direct, mean, farShare);
        // Only anti-aliased edges of shapes GDI fills whole may differ.
        EXPECT_LT(mean, 4) << c.enhanced;
        EXPECT_LT(farShare, 0.03) << c.enhanced;
        // One pixel is 100 units. The points fall in the red rectangle, on the black line, where
        // the band may cross the rectangle, to the right of the text at the same height, and on
        // bare paper below the line.
        for (const CPoint p : { CPoint(30, 20), CPoint(100, 130), CPoint(60, 55), CPoint(160, 55), CPoint(150, 140) }) {
            const DWORD a = Pixel(*played.GetBitmap(), p.x, p.y), b = Pixel(*direct, p.x, p.y);
            EXPECT_TRUE(Near(Red(a), Red(b), 6) && Near(Green(a), Green(b), 6) && Near(Blue(a), Blue(b), 6))
                << c.enhanced << " at " << p.x << "," << p.y << std::hex << " " << a << " " << b;
        }
    }
}

TEST(QuarnGDIDeviceContext, PdfContextWritesItsPagesAtTheSheetSize)
{
    const auto dir = TempDir();
    const std::string path = (dir / "sheets.pdf").string();
    // Letter at 72000 units an inch, the drawing scaled up onto it.
    const CRect sheet(0, 0, 612000, 792000);
    PDF *p = PDF_new2(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
    {
        // The block ends the context's life before the document is closed and deleted, as it draws
        // through that document.
        CPdfRC pdf;
        ASSERT_TRUE(pdf.Create(sheet, p));
        // 612000 units at 72000 to the inch are 8.5 inches, or 612 points.
        EXPECT_NEAR(pdf.GetPageWidth(), 612, 0.01);
        CScene scene(true);
        for (int page = 0; page < 2; ++page) {
            PDF_begin_page(p, pdf.GetPageWidth(), pdf.GetPageHeight());
            // In PDF every page starts with a fresh graphics state, so the reset follows the start
            // of each page and comes before any drawing.
            pdf.Reset();
            CRenderContextStack stack(&pdf);
            // The scene's 20000 units across the sheet's width.
            CTransformSession fit(&stack, Q2DLtGeneral(30.6, 0, 0, 0, 30.6, 0));
            scene.Render(&stack);
            PDF_end_page(p);
        }
    }
    PDF_close(p);
    // Asked after closing, so that errors in finishing the file count too, and before the delete,
    // which ends the use of the handle.
    EXPECT_FALSE(PDF_failed(p));
    PDF_delete(p);
    const std::string info = RunProgram({ "pdfinfo", path });
    // The word boundary keeps a count such as 20 from passing as 2.
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\\b"))) << info;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) << info;
    EXPECT_NEAR(std::stod(m[1]), 612, 1);
    EXPECT_NEAR(std::stod(m[2]), 792, 1);

    // The scene's text is text, in its font, embedded.
    const std::string text = RunProgram({ "pdftotext", "-f", "1", "-l", "1", path, "-" });
    EXPECT_NE(text.find("HIH"), std::string::npos) << text;
    const std::string fonts = RunProgram({ "pdffonts", path });
    EXPECT_TRUE(std::regex_search(fonts, std::regex("TrueType.* yes +yes"))) << fonts;

    // What the page shows: at 10 pixels an inch the scene's red rectangle
    // (1000..9000 x 1000..7000 units, times 30.6) covers pixel (20, 15).
    RunProgram({ "pdftoppm", "-r", "10", "-f", "1", "-l", "1", "-png", path, (dir / "page").string() });
    CLtBitmap png;
    std::filesystem::path shot;
    // The tool adds the page number and extension to the name it is given, so the picture is found
    // by its extension; only one page was asked for.
    for (const auto &e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".png") shot = e.path();
    ASSERT_FALSE(shot.empty());
    const std::string shotPath = shot.string();
    // The path is widened byte by byte, which holds only for plain ASCII paths.
    ASSERT_TRUE(png.Load(std::wstring(shotPath.begin(), shotPath.end()).c_str(), 32));
    // The pixel is 2 inches across and 1.5 down, about (4700, 3530) in scene units. That is inside
    // the rectangle and still above the band that starts at 4000.
    const DWORD red = png.GetPixel(20, 15);
    EXPECT_GT(Red(red), 180);
    EXPECT_LT(Green(red), 60);
    // Ten inches down is about 23500 scene units, well below the scene's 15000, so bare paper is
    // expected.
    const DWORD paper = png.GetPixel(80, 100);
    EXPECT_GT(Green(paper), 230);
    std::filesystem::remove_all(dir);
}

TEST(QuarnGDIDeviceContext, PdfContextKeepsOpacityWhereItCanAndWritesProcessColourWhenAsked)
{
    struct Case {
        int order;
        bool transparency;
    } cases[] = {
        { CPdfRC::OrderRGB, true },
        { CPdfRC::OrderRGB, false },
        { CPdfRC::OrderCMYK, false },
    };
    for (const Case &c : cases) {
        const auto dir = TempDir();
        const std::string path = (dir / "scene.pdf").string();
        PDF *p = PDF_new2(nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
        // Uncompressed streams let the operators and names be found by a plain text search.
        PDF_set_value(p, "compress", 0);
        {
            CPdfRC pdf(c.order);
            pdf.SetTransparency(c.transparency);
            ASSERT_TRUE(pdf.Create(CRect(0, 0, 200000, 150000), p));
            PDF_begin_page(p, pdf.GetPageWidth(), pdf.GetPageHeight());
            CRenderContextStack stack(&pdf);
            // Ten times the scene's 20000 x 15000 units fills the sheet exactly.
            CTransformSession fit(&stack, Q2DLtGeneral(10, 0, 0, 0, 10, 0));
            CScene(true).Render(&stack);
            PDF_end_page(p);
        }
        PDF_close(p);
        PDF_delete(p);
        const std::string plain = (dir / "plain.pdf").string();
        // This form writes the file out as readable text, and without object streams the
        // dictionaries are also in plain sight for the searches below.
        RunProgram({ "qpdf", "--qdf", "--object-streams=disable", path, plain });
        std::ifstream in(plain, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(std::to_string(c.order) + (c.transparency ? " with opacity" : " opaque"));
        // The half-transparent ramp keeps its opacity as a soft mask, or is
        // laid over white inside its shape.
        EXPECT_EQ(text.find("/SMask") != std::string::npos, c.transparency);
        // Process colour: no RGB operator or picture anywhere.
        const bool rgb = text.find(" rg\n") != std::string::npos || text.find("/DeviceRGB") != std::string::npos;
        EXPECT_EQ(rgb, c.order == CPdfRC::OrderRGB);
        EXPECT_EQ(text.find("/DeviceCMYK") != std::string::npos, c.order == CPdfRC::OrderCMYK);
        // The next case uses the same folder and file names, so nothing of this one may remain.
        std::filesystem::remove_all(dir);
    }
}

TEST(QuarnGDIDeviceContext, PdfContextDrawsTextOfAFontItCannotEmbedAsOutlinesAndSaysSo)
{
    const auto dir = TempDir();
    const std::string path = (dir / "outlines.pdf").string();
    PDF *p = PDF_new2(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
    {
        CPdfRC pdf;
        ASSERT_TRUE(pdf.Create(CRect(0, 0, 288000, 144000), p));
        PDF_begin_page(p, pdf.GetPageWidth(), pdf.GetPageHeight());
        CRenderContextStack stack(&pdf);
        // A font of PostScript outlines: the publication embeds TrueType only.
        LOGFONTW lf {};
        lf.lfHeight = -36000;
        std::wcsncpy(lf.lfFaceName, L"Nimbus Roman", LF_FACESIZE - 1);
        CFillSolid black(RGB(0, 0, 0));
        // Two runs, each with its own font session, so that a message given for every run would
        // appear twice.
        for (int i = 0; i < 2; ++i) {
            CFontSession font(&stack, lf);
            CBrushSession brush(&stack, &black, nullptr);
            stack.TextOutW(10000, 60000 + i * 40000, L"HIH", 3);
        }
        PDF_end_page(p);
        // Said once, whatever the runs.
        ASSERT_EQ(pdf.GetPDFDevice().GetErrors().GetSize(), 1);
        EXPECT_NE(pdf.GetPDFDevice().GetErrors()[0].Find(L"Nimbus Roman"), -1);
    }
    PDF_close(p);
    PDF_delete(p);
    const std::string text = RunProgram({ "pdftotext", path, "-" });
    // Outlines are only shapes, so no characters can be read back from the page.
    EXPECT_EQ(text.find("HIH"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

TEST(QuarnGDIDeviceContext, PdfContextRefusesBadSetUpsAndAnUnfinishedDocumentLeavesNoFile)
{
    const auto dir = TempDir();
    const std::string path = (dir / "aborted.pdf").string();
    PDF *p = PDF_new2(nullptr, nullptr, nullptr, nullptr, nullptr);
    CPdfRC empty;
    // A sheet without width is refused even though the document handle is good; the next line has
    // a good sheet and no document.
    EXPECT_FALSE(empty.Create(CRect(0, 0, 0, 100), p));
    EXPECT_FALSE(empty.Create(CRect(0, 0, 72000, 72000), nullptr));
    ASSERT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1);
    // Both the page and the document are still open when the handle is deleted.
    PDF_begin_page(p, 72, 72);
    // Deleted unfinished: nothing half-written stays.
    PDF_delete(p);
    // The check looks at the whole folder, so it relies on earlier tests in this process having
    // removed theirs, which has the same name.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}
