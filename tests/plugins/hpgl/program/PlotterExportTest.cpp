// The plotter export as the program makes it: the plug-in is not loaded
// until the first HPGL export, which loads it by name; a three-page drawing
// of lines, curves, ellipses, filled shapes, text, a bitmap and the eight
// pen colours is exported from page 2, read by hp2xx, plotted back by a
// small plotter of the test's own and compared with the page drawn by the
// rendering library. Both pictures go to build/pictures.
#include "../../../vectrine/model/CoreTestSupport.h"
#include "../../../vectrine/model/objects/ObjectsTestSupport.h"

#include <QuarnHPGL/ExportHPGLPageDlg.h>
#include <QuarnHPGL/HPGLSettingsDlg.h>

#include "QuarnHPGLImportExportRes.h"
#include "commands/targets/FileCt.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/pictures/DIBitmap.h"
#include "model/units/Measure.h"

#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>

#include <TestSupport/ArchiveBytes.h>
#include <TestSupport/Programs.h>

#include <afxwin.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

constexpr int kInch = 72000;
constexpr int kDpi = 100;
constexpr int kPageInches = 3;

bool PluginLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libQuarnHPGLImportExportU.so") != std::string::npos)
            return true;
    return false;
}

using SetScript = void (*)(std::function<void(QuarnHPGL::CHPGLSettingsDlg&)>);

// The sheet's test script, reached in the loaded plug-in by name.
void ScriptTheSheet(std::function<void(QuarnHPGL::CHPGLSettingsDlg&)> script)
{
    HMODULE plugin = ::GetModuleHandleW(L"QuarnHPGLImportExportU.dll");
    ASSERT_NE(plugin, nullptr);
    auto set = reinterpret_cast<SetScript>(
        ::GetProcAddress(plugin, "_ZN9QuarnHPGL16CHPGLSettingsDlg13SetTestScriptESt8functionIFvRS0_EE"));
    ASSERT_NE(set, nullptr);
    set(std::move(script));
}

// The default pens' colours, pen 1 to 8.
const QColor kPenColours[] = { QColor(0, 0, 0),   QColor(0, 0, 255),   QColor(255, 0, 0), QColor(0, 255, 0),
                               QColor(255, 0, 255), QColor(255, 255, 0), QColor(0, 255, 255), QColor(153, 102, 51) };

// A small plotter: pen moves drawn one pixel wide at the given resolution,
// the plotter's y upwards from the picture's bottom edge.
QImage Plot(const std::string& hpgl, int units, QSize size, std::vector<int>* pPens = nullptr)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPointF at;
    int pen = 0;
    std::istringstream lines(hpgl);
    std::string line;
    auto point = [&](const std::string& args) {
        int x = 0, y = 0;
        std::sscanf(args.c_str(), "%d,%d", &x, &y);
        return QPointF(x * double(kDpi) / units, size.height() - y * double(kDpi) / units);
    };
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("SP", 0) == 0) {
            pen = std::atoi(line.c_str() + 2);
            if (pPens != nullptr && pen != 0)
                pPens->push_back(pen);
        } else if (line.rfind("PU", 0) == 0) {
            at = point(line.substr(2));
        } else if (line.rfind("PD", 0) == 0) {
            const QPointF to = point(line.substr(2));
            painter.setPen(QPen(pen >= 1 && pen <= 8 ? kPenColours[pen - 1] : QColor(128, 128, 128), 0));
            painter.drawLine(at, to);
            at = to;
        }
    }
    return image;
}

bool Ink(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 3 * 250;
}

// Where the rendered page changes colour: the outlines of what is drawn.
std::vector<bool> Edges(const QImage& image)
{
    const int w = image.width(), h = image.height();
    std::vector<bool> edges(size_t(w) * h, false);
    auto differ = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 90;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            edges[size_t(y) * w + x] = (x + 1 < w && differ(p, image.pixel(x + 1, y)))
                || (y + 1 < h && differ(p, image.pixel(x, y + 1))) || (x > 0 && differ(p, image.pixel(x - 1, y)))
                || (y > 0 && differ(p, image.pixel(x, y - 1)));
        }
    return edges;
}

// The share of the marked pixels of one picture with a marked pixel of the
// other within two pixels, leaving out a rectangle.
double Near(const std::vector<bool>& from, const std::vector<bool>& to, int w, int h, const QRect& leaveOut = QRect())
{
    int marked = 0, matched = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!from[size_t(y) * w + x] || leaveOut.contains(x, y))
                continue;
            ++marked;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    found = nx >= 0 && ny >= 0 && nx < w && ny < h && to[size_t(ny) * w + nx];
                }
            matched += found ? 1 : 0;
        }
    return marked == 0 ? 0.0 : double(matched) / marked;
}

class PlotterExportTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ResetUnitsModule();
        SetUnitsPerInch(kInch);
        m_doc = std::make_unique<CVectrineDoc>();
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(kPageInches * kInch, kPageInches * kInch));
        model.SetMargins(CRect(0, 0, 0, 0));
        m_doc->SetDocModel(model);
        ASSERT_TRUE(m_doc->InsertPages(1, 2));
        ASSERT_EQ(m_doc->GetSpreadCount(), 3);
        m_out = m_root / "plots";
        std::filesystem::create_directories(m_out);
    }
    void TearDown() override
    {
        m_doc.reset();
        ResetUnitsModule();
        CoreTest::TearDown();
    }

    CBaseDo* Add(int page, Kernel::CPtr<CBaseDo> object)
    {
        m_doc->GetSpread(page)->AddObject(object.Get());
        return object.Get();
    }

    // Lines, an open curve, an ellipse, filled shapes, text and a bitmap on
    // the second page, the eight pen colours in a row of lines.
    void DrawSecondPage()
    {
        using namespace ObjectsTest;
        const int u = kInch / 10;  // a tenth of an inch
        for (int i = 0; i < 8; ++i) {
            CBaseDo* pLine = Add(1, MakeLine(CPoint(2 * u + 3 * i * u, 2 * u), CPoint(4 * u + 3 * i * u, 5 * u), 720));
            const QColor& colour = kPenColours[i];
            pLine->SetLineFill(QuarnGDI::CFillSolid(RGB(colour.red(), colour.green(), colour.blue())));
        }
        // A filled square with a red outline, and one without a line.
        CBaseDo* pSquare = Add(1, MakeRect(CRect(2 * u, 7 * u, 9 * u, 14 * u), 720, true));
        pSquare->SetLineFill(QuarnGDI::CFillSolid(RGB(255, 0, 0)));
        Add(1, MakeRect(CRect(11 * u, 7 * u, 15 * u, 11 * u), 0, true));
        // An ellipse and a half circle (an open curve), in blue.
        Q2DCurve ellipse;
        ellipse.AppendEllipse(5 * u, 3 * u, 0, 36000, 22 * u, 11 * u);
        ellipse.SetIsClosed(TRUE);
        Kernel::CPtr<CPolyCurveDo> pEllipse = new CPolyCurveDo(ellipse);
        pEllipse->SetLineStyle(QuarnGDI::CLineStyle(720), QuarnGDI::CLineStyle::MaskAll);
        pEllipse->SetLineFill(QuarnGDI::CFillSolid(RGB(0, 0, 255)));
        pEllipse->SetFill(QuarnGDI::CFillNone(), false, true);
        Add(1, pEllipse.Get());
        Q2DCurve arc;
        arc.AppendEllipse(4 * u, 4 * u, 0, 18000, 6 * u, 22 * u);
        Kernel::CPtr<CPolyCurveDo> pArc = new CPolyCurveDo(arc);
        pArc->SetLineStyle(QuarnGDI::CLineStyle(720), QuarnGDI::CLineStyle::MaskAll);
        pArc->SetLineFill(QuarnGDI::CFillSolid(RGB(0, 160, 0)));
        Add(1, pArc.Get());
        // Text.
        Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
        text->SetDocumentRoot(&m_doc->GetStoryRoot());
        text->SetText(L"Plot");
        text->MoveOriginTo(14 * u, 24 * u);
        Add(1, text.Get());
        // A bitmap, which is not plotted.
        TestSupport::Bytes dib;
        dib.Dword(40).Dword(4).Dword(2).Word(1).Word(24).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
        for (int i = 0; i < 2 * 12; ++i)
            dib.Byte(static_cast<BYTE>(i * 9));
        CDIBitmap picture;
        ASSERT_TRUE(picture.LoadFromPacked(dib.data(), dib.size()));
        Kernel::CPtr<CBitmapDo> bitmap = new CBitmapDo;
        bitmap->SetPicture(picture, false);
        bitmap->SetBounds(m_bitmapRect);
        Add(1, bitmap.Get());
        // The other pages hold a square each, which page 2's file must not show.
        Add(0, MakeRect(CRect(u, u, 29 * u, 29 * u), 720, false));
        Add(2, MakeRect(CRect(u, u, 29 * u, 29 * u), 720, false));
    }

    std::unique_ptr<CVectrineDoc> m_doc;
    std::filesystem::path m_out;
    const CRect m_bitmapRect { 20 * kInch / 10, 17 * kInch / 10, 27 * kInch / 10, 20 * kInch / 10 };
};

TEST_F(PlotterExportTest, TheFirstExportLoadsThePlugInAndPlotsTheChosenPage)
{
    EXPECT_FALSE(PluginLoaded()) << "the program does not load the plug-in before it is needed";
    DrawSecondPage();
    const auto path = m_out / "page2.plt";
    // Loaded by the first export, here one of no document, which has no
    // page to export; the plug-in stays loaded from then on.
    EXPECT_FALSE(CFileCt::ExportPlotterFile(nullptr, nullptr, Win(path)));
    EXPECT_TRUE(PluginLoaded());
    EXPECT_FALSE(std::filesystem::exists(path));
    // Its sheet is answered as a user would.
    ScriptTheSheet([](QuarnHPGL::CHPGLSettingsDlg& sheet) {
        sheet.SetActivePage(1);
        const HWND page = sheet.GetPagePage().GetSafeHwnd();
        SendDlgItemMessageW(page, IDC_HPGL_PAGE_LIST, CB_SETCURSEL, 1, 0);
        sheet.PressButton(PSBTN_OK);
    });
    const HINSTANCE resources = AfxGetResourceHandle();
    ASSERT_TRUE(CFileCt::ExportPlotterFile(m_doc.get(), nullptr, Win(path)));
    EXPECT_EQ(AfxGetResourceHandle(), resources);
    const std::string hpgl = ReadText(path);
    ASSERT_EQ(hpgl.rfind("IN;\r\n", 0), 0u);
    ASSERT_GE(hpgl.size(), 6u);
    EXPECT_EQ(hpgl.substr(hpgl.size() - 6), "SP0;\r\n");

    // Every pen colour was plotted with its own pen.
    const QSize size(kPageInches * kDpi, kPageInches * kDpi);
    std::vector<int> pens;
    const QImage plotted = Plot(hpgl, 1016, size, &pens);
    for (int pen = 1; pen <= 8; ++pen)
        EXPECT_NE(std::find(pens.begin(), pens.end(), pen), pens.end()) << "pen " << pen;
    EXPECT_TRUE(plotted.save(QStringLiteral(VN_TEST_OUTPUT "/plotter_page2_plotted.png")));

    // The page as the rendering library draws it, at the same resolution.
    QuarnGDI::CBitmapRC target;
    const CRect pageRect(0, 0, kPageInches * kInch, kPageInches * kInch);
    ASSERT_TRUE(target.Create(size.width(), size.height(), &pageRect));
    target.Clear(RGB(255, 255, 255));
    {
        QuarnGDI::CRenderContextStack stack(&target);
        m_doc->GetSpread(1)->Render(stack, CSpread::DrawFlagLayers);
    }
    QImage rendered(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const DWORD p = target.GetPixel(x, y);
            rendered.setPixel(x, y, qRgb((p >> 16) & 255, (p >> 8) & 255, p & 255));
        }
    EXPECT_TRUE(rendered.save(QStringLiteral(VN_TEST_OUTPUT "/plotter_page2_rendered.png")));

    const int w = size.width(), h = size.height();
    std::vector<bool> ink(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ink[size_t(y) * w + x] = Ink(plotted.pixel(x, y));
    const std::vector<bool> edges = Edges(rendered);
    // The bitmap's edges have no strokes.
    const QRect bitmap(m_bitmapRect.left * kDpi / kInch - 3, m_bitmapRect.top * kDpi / kInch - 3,
                       m_bitmapRect.Width() * kDpi / kInch + 7, m_bitmapRect.Height() * kDpi / kInch + 7);
    EXPECT_GE(Near(ink, edges, w, h), 0.99) << "strokes plotted where the page has no outline";
    EXPECT_GE(Near(edges, ink, w, h, bitmap), 0.99) << "outlines of the page that were not plotted";

    // hp2xx reads the file and draws it at its true size.
    if (std::system("command -v hp2xx > /dev/null") != 0)
        GTEST_SKIP() << "hp2xx is not installed";
    const auto png = m_out / "page2_hp2xx.png";
    // Its colours for pens 1 to 8: black, blue, red, green, magenta, yellow, cyan, red.
    const std::string command =
        "hp2xx -q -m png -d 100 -t -c 14236752 -f '" + png.string() + "' '" + path.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    QImage read(QString::fromStdString(png.string()));
    ASSERT_FALSE(read.isNull());
    read.save(QStringLiteral(VN_TEST_OUTPUT "/plotter_page2_hp2xx.png"));
    // It draws what it reads at its true size, cut to the drawing's extent.
    auto inkBounds = [](const QImage& image) {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Ink(image.pixel(x, y)))
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    };
    const QRect ours = inkBounds(plotted);
    const QRect theirs = inkBounds(read);
    EXPECT_NEAR(theirs.width(), ours.width(), 3) << theirs.width() << " x " << theirs.height();
    EXPECT_NEAR(theirs.height(), ours.height(), 3) << theirs.width() << " x " << theirs.height();
}

TEST_F(PlotterExportTest, ACancelledSheetWritesNothing)
{
    DrawSecondPage();
    const auto path = m_out / "cancelled.plt";
    EXPECT_FALSE(CFileCt::ExportPlotterFile(nullptr, nullptr, Win(path)));
    ScriptTheSheet([](QuarnHPGL::CHPGLSettingsDlg& sheet) { sheet.PressButton(PSBTN_CANCEL); });
    EXPECT_FALSE(CFileCt::ExportPlotterFile(m_doc.get(), nullptr, Win(path)));
    EXPECT_TRUE(std::filesystem::is_empty(m_out));
}

std::vector<std::wstring> g_boxes;

int NoteBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text != nullptr ? text : L"");
    return IDOK;
}

std::vector<std::string> Listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A plot that cannot be written says so once and leaves the folder as it
// was: a name under a regular file (the tests may run with every
// permission, so a read-only folder would not stop them) and a name a folder
// already holds. A cancelled sheet leaves a plot already there untouched.
TEST_F(PlotterExportTest, APlotThatCannotBeWrittenSaysSoOnceAndLeavesTheFolderAsItWas)
{
    DrawSecondPage();
    EXPECT_FALSE(CFileCt::ExportPlotterFile(nullptr, nullptr, Win(m_out / "load.plt")));
    const VN_MESSAGEBOX_HOOK previous = VnSetMessageBoxHook(&NoteBox);
    std::ofstream(m_out / "blocker") << "a file where a folder should be";
    std::filesystem::create_directories(m_out / "taken.plt" / "inside");
    std::ofstream(m_out / "kept.plt") << "IN;SP1;PU0,0;PD100,100;";
    const std::vector<std::string> before = Listing(m_out);
    int sheets = 0;
    for (const std::filesystem::path& target : { m_out / "blocker" / "page.plt", m_out / "taken.plt" }) {
        g_boxes.clear();
        ScriptTheSheet([&sheets](QuarnHPGL::CHPGLSettingsDlg& sheet) {
            ++sheets;
            sheet.PressButton(PSBTN_OK);
        });
        EXPECT_FALSE(CFileCt::ExportPlotterFile(m_doc.get(), nullptr, Win(target))) << target;
        EXPECT_EQ(g_boxes.size(), 1u) << target;
        EXPECT_EQ(Listing(m_out), before) << target;
    }
    EXPECT_EQ(sheets, 2);
    g_boxes.clear();
    ScriptTheSheet([](QuarnHPGL::CHPGLSettingsDlg& sheet) { sheet.PressButton(PSBTN_CANCEL); });
    EXPECT_FALSE(CFileCt::ExportPlotterFile(m_doc.get(), nullptr, Win(m_out / "kept.plt")));
    EXPECT_TRUE(g_boxes.empty());
    std::ifstream kept(m_out / "kept.plt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "IN;SP1;PU0,0;PD100,100;");
    EXPECT_EQ(Listing(m_out), before);
    ScriptTheSheet(nullptr);
    VnSetMessageBoxHook(previous);
}

} // namespace
