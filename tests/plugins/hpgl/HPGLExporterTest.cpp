// The exporter's Save over a host of the test's own: the sheet answered OK
// or Cancel, the page clamped, a cancel during the render, a folder that
// cannot be written, a write failing midway and an exception thrown by the
// host's render, each with the host's resource handle put back and no
// exception reaching the host.
#include "HPGLTestSupport.h"

#include "QuarnHPGLImportExportRes.h"

#include <QuarnHPGL/ExportHPGLPageDlg.h>
#include <QuarnHPGL/HPGLExporter.h>
#include <QuarnHPGL/HPGLSettingsDlg.h>

#include "importexport/export/IExportInfo.h"

#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <Q2DArrayPoint.h>

#include <afxwin.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuarnHPGL;
using namespace HPGLTest;

namespace {

// Three pages of 2 x 1 inches; each draws a red line across its own
// height: page n at n quarter inches from the top.
class CFakeHost : public IExportInfo
{
public:
    CString GetPathName() const override { return path; }
    CString GetExtension() const override { return L"plt"; }
    HWND GetOwnerWindow() const override { return nullptr; }
    int GetDrawingScaleUnit() const override { return 1; }
    // With no layers, the layer queries below have no valid index and give fixed answers.
    int GetLayerCount() const override { return 0; }
    CString GetLayerName(int) const override { return CString(); }
    int GetLayerColour(int) const override { return 0; }
    bool IsLayerVisible(int) const override { return false; }
    bool IsLayerLocked(int) const override { return false; }
    bool IsLayerPrintable(int) const override { return false; }
    bool RenderPage(QuarnGDI::CRenderContextStack* pStack, int page, CString* pCaption) override
    {
        // What the exporter passed in is noted before onRender runs, so it can still be checked
        // when that hook throws.
        renderedPage = page;
        caption = pCaption != nullptr ? *pCaption : CString();
        resourcesWhileRendering = AfxGetResourceHandle();
        if (onRender)
            onRender();
        const QuarnGDI::CFillSolid red(RGB(255, 0, 0));
        // The pen session gets pointers to the fill and the line style. Both are declared before
        // it and so outlive it.
        const QuarnGDI::CLineStyleSolid line(720);
        QuarnGDI::CPenSession pen(pStack, &red, nullptr, &line);
        // The right end drops by one unit with each pass, so raising the count gives that many
        // different lines. The first is level.
        for (int i = 0; i < lines; ++i) {
            Q2DArrayPoint points;
            points.Add(CPoint(0, (page + 1) * kInch / 4));
            points.Add(CPoint(2 * kInch, (page + 1) * kInch / 4 + i));
            pStack->DrawPolyline(points);
        }
        // The cancel is answered only after everything is drawn, so a cancelled page still has its
        // lines.
        return !cancelled;
    }
    int GetPageCount() const override { return 3; }
    CSize GetPageSize(int page) const override { return page >= 0 && page < 3 ? CSize(2 * kInch, kInch) : CSize(); }

    CString path;
    int lines { 1 };
    bool cancelled { false };
    std::function<void()> onRender;
    // Stays -1 as long as no page has been rendered.
    int renderedPage { -1 };
    CString caption;
    HINSTANCE resourcesWhileRendering { nullptr };
};

// Sets or clears the folder's immutable flag. False means that the folder could not be opened, or
// that the file system or the caller's rights do not allow the change.
bool SetImmutable(const std::filesystem::path& folder, bool on)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The present flags are read first so that the others are kept; if that fails, nothing is
    // written back.
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

// Whether a file can be made in the folder.
bool Locked(const std::filesystem::path& folder)
{
    // Making a file is the real test, since permission bits do not bind the superuser. The probe
    // is removed again because the tests count the folder's entries.
    const auto probe = folder / "probe";
    const int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        return true;
    close(fd);
    unlink(probe.c_str());
    return false;
}

// Global because the report hook is a plain function and has no way to reach the fixture.
std::vector<CString> g_reports;

int CountReport(LPCTSTR text, UINT)
{
    g_reports.emplace_back(text);
    return IDOK;
}

// Runs the exporter against m_host with the settings sheet answered by a script. SetUp notes the
// resource handle before any export, and Save compares with it after each one, whether or not the
// export succeeded.
class HPGLExporterTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        g_reports.clear();
        AfxSetReportErrorHook(&CountReport);
        m_host.path = Win(m_plots / "out.plt");
        m_hostResources = AfxGetResourceHandle();
    }
    void TearDown() override
    {
        // The script is kept in static state and would otherwise answer the sheet of a later test.
        CHPGLSettingsDlg::SetTestScript(nullptr);
        PluginTest::TearDown();
    }

    // Saves with the sheet answered by the script (OK when none).
    bool Save(std::function<void(CHPGLSettingsDlg&)> script = nullptr)
    {
        // The script is captured by value because the sheet class keeps the lambda after Save has
        // returned.
        CHPGLSettingsDlg::SetTestScript([script](CHPGLSettingsDlg& sheet) {
            if (script)
                script(sheet);
            // OK comes last, so that whatever the script chose is already in the controls.
            sheet.PressButton(PSBTN_OK);
        });
        CHPGLExporter exporter;
        bool written = false;
        // If Save throws, the check fails and written stays false.
        EXPECT_NO_THROW(written = exporter.Save(&m_host));
        EXPECT_EQ(AfxGetResourceHandle(), m_hostResources);
        return written;
    }

    CFakeHost m_host;
    HINSTANCE m_hostResources { nullptr };
};

// Finds the Qt widget behind a window handle by the handle stored in its vn_hwnd property; null
// when no widget carries it.
QWidget* WidgetOf(HWND hwnd)
{
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(hwnd));
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->property("vn_hwnd") == wanted)
            return widget;
    return nullptr;
}

void Picture(CHPGLSettingsDlg& sheet, const QString& name)
{
    // Handling one event can post others, such as a repaint after a layout, so the queue is run
    // several times before the grab.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    QWidget* widget = WidgetOf(sheet.GetSafeHwnd());
    // A failure here leaves only this helper; the calling script goes on and the sheet still gets
    // its answer.
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->grab().toImage().save(QStringLiteral(VN_TEST_OUTPUT "/") + name));
}

TEST_F(HPGLExporterTest, OKAtOnceExportsTheFirstPageWithTheDefaults)
{
    // Pictures of both pages as the user sees them, then OK.
    ASSERT_TRUE(Save([](CHPGLSettingsDlg& sheet) {
        Picture(sheet, "hpgl_pens_page.png");
        sheet.SetActivePage(1);
        Picture(sheet, "hpgl_page_page.png");
    }));
    EXPECT_EQ(m_host.renderedPage, 0);
    EXPECT_EQ(m_host.caption, CString(L"Export HPGL"));
    // The exporter has its own resource handle in place while the host renders; Save has already
    // checked that the host's came back.
    EXPECT_NE(m_host.resourcesWhileRendering, m_hostResources);
    const std::vector<std::string> lines = Lines(ReadText(m_plots / "out.plt"));
    // Fixes the length before the indexing below; the last five lines start at 18. In them, y is
    // 1016 - 254 = 762 and x runs to 2 x 1016 = 2032.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], "IN;");
    EXPECT_EQ(lines[9], "WU0;");
    EXPECT_EQ(lines[10], "PW0.35,1;");
    // Bottom Left, 1016 units an inch: a quarter inch down a one-inch page.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 18, lines.end()),
              (std::vector<std::string> { "LT;", "SP3;", "PU0,762;", "PD2032,762;", "SP0;" }));
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(HPGLExporterTest, ThePageAndOriginChosenAreThoseExported)
{
    ASSERT_TRUE(Save([](CHPGLSettingsDlg& sheet) {
        sheet.SetActivePage(1);
        const HWND page = sheet.GetPagePage().GetSafeHwnd();
        // CB_SETCURSEL sends no selection notice, so the chosen page has to be read from the list
        // itself.
        SendDlgItemMessageW(page, IDC_HPGL_PAGE_LIST, CB_SETCURSEL, 1, 0);
        CheckRadioButton(page, IDC_HPGL_CENTRE, IDC_HPGL_BOTTOM_LEFT, IDC_HPGL_CENTRE);
        // CheckRadioButton only changes the marks. The click notice is sent by hand so that the
        // page's handler hears of the choice.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_HPGL_CENTRE, BN_CLICKED), 0);
    }));
    // Page 1 draws at two quarters of an inch, which is the middle of the page. With the origin
    // there, y is 0 and x runs from -1016 to 1016.
    EXPECT_EQ(m_host.renderedPage, 1);
    const std::vector<std::string> lines = Lines(ReadText(m_plots / "out.plt"));
    // Half an inch down, about the page's centre.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string> { "PU-1016,0;", "PD1016,0;", "SP0;" }));
}

TEST_F(HPGLExporterTest, CancelWritesNothingAndChangesNothing)
{
    WriteText(m_plots / "out.plt", "earlier");
    // Set directly because the Save helper would press OK.
    CHPGLSettingsDlg::SetTestScript([](CHPGLSettingsDlg& sheet) { sheet.PressButton(PSBTN_CANCEL); });
    CHPGLExporter exporter;
    EXPECT_FALSE(exporter.Save(&m_host));
    EXPECT_EQ(AfxGetResourceHandle(), m_hostResources);
    EXPECT_EQ(m_host.renderedPage, -1);
    EXPECT_EQ(ReadText(m_plots / "out.plt"), "earlier");
    // Counts the folder's entries: only the earlier file may be there, with no leftover beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_plots), {}), 1);
}

TEST_F(HPGLExporterTest, ACancelDuringTheRenderStillEndsTheFile)
{
    // The host draws its line and then answers false. The export still counts as written, and the
    // pen is put away at the end.
    m_host.cancelled = true;
    EXPECT_TRUE(Save());
    const std::vector<std::string> lines = Lines(ReadText(m_plots / "out.plt"));
    EXPECT_EQ(lines.back(), "SP0;");
}

TEST_F(HPGLExporterTest, AFileThatCannotBeCreatedIsReportedOnce)
{
    m_host.path = Win(m_plots / "missing" / "out.plt");
    EXPECT_FALSE(Save());
    EXPECT_EQ(g_reports.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(m_plots / "missing"));
    // The host is not asked for a page when the file cannot be made.
    EXPECT_EQ(m_host.renderedPage, -1);
}

TEST_F(HPGLExporterTest, FailuresAreReportedOnceAndLeaveTheFolderAsItWas)
{
    // prepare brings the failure about, and undo takes it away again right after the save.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> undo;
    };
    const auto folder = m_plots / "locked";
    std::filesystem::create_directory(folder);
    WriteText(folder / "out.plt", "earlier");
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The last two cases differ in what is thrown: a standard exception by value, and a framework
    // exception by pointer, which a handler for std::exception does not catch.
    const Case cases[] = {
        { "a folder that cannot be written",
          [&] {
              chmod(folder.c_str(), 0555);
              // The superuser writes into read-only folders, but not into immutable ones.
              if (access(folder.c_str(), W_OK) == 0)
                  SetImmutable(folder, true);
          },
          [&] {
              // The flag goes first, since an immutable folder refuses a change of its mode.
              SetImmutable(folder, false);
              chmod(folder.c_str(), 0755);
          } },
        { "a write failing midway",
          [&] {
              // Enough lines to outgrow the 4000 bytes allowed below, so the limit is hit after
              // writing has begun.
              m_host.lines = 2000;
              // By default this signal ends the process; when it is ignored, the write returns an
              // error instead.
              std::signal(SIGXFSZ, SIG_IGN);
              struct rlimit limit = saved;
              // Only the soft limit is lowered. The hard one stays, so undo can raise it again
              // without special rights.
              limit.rlim_cur = 4000;
              setrlimit(RLIMIT_FSIZE, &limit);
          },
          [&] {
              setrlimit(RLIMIT_FSIZE, &saved);
              m_host.lines = 1;
          } },
        { "an exception thrown by the host's render",
          [&] { m_host.onRender = [] { throw std::runtime_error("the host failed"); }; },
          [&] { m_host.onRender = nullptr; } },
        { "a framework exception thrown by the host's render",
          [&] { m_host.onRender = [] { AfxThrowMemoryException(); }; }, [&] { m_host.onRender = nullptr; } },
    };
    m_host.path = Win(folder / "out.plt");
    // Compares the pointers, not the text, which works because the loop passes the array's own
    // member.
    const auto folderLocked = [&cases](const char* what) { return what == cases[0].what; };
    for (const Case& c : cases) {
        g_reports.clear();
        c.prepare();
        if (folderLocked(c.what) && !Locked(folder)) {
            // A file system where the superuser cannot lock a folder.
            c.undo();
            // Leaves a note in the test report and skips the case, as a save into an unlocked
            // folder would succeed.
            RecordProperty("unlocked", "the read-only folder could not be made here");
            continue;
        }
        const bool written = Save();
        // Undone before the checks, because the size limit holds for the whole process and would
        // also cut off other output.
        c.undo();
        EXPECT_FALSE(written) << c.what;
        EXPECT_EQ(g_reports.size(), 1u) << c.what;
        EXPECT_EQ(ReadText(folder / "out.plt"), "earlier") << c.what;
        // A single entry shows that no partly written file was left beside the earlier one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << c.what;
    }
}

} // namespace
