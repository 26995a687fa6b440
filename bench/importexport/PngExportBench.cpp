// A drawing of 10,000 filled and stroked curves (some with linear gradients,
// some partly transparent) on a 20 x 20 inch page, exported as a 2000 x 2000
// PNG through the export options, the data source and the PNG filter; beside
// rsvg-convert rendering the same curves, fills and strokes written as SVG
// to a PNG of the same size (its process start included).
#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"
#include "importexport/VectrineDataSource.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"
#include "model/pictures/GdiFile.h"
#include "model/settings/RegistryKey.h"

#include <BenchPairs.h>
#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <benchmark/benchmark.h>
#include <vnpath.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

// Builds one random drawing twice in a single loop, as objects in a document and as text in an SVG
// file, and times turning each into a PNG. The shared constructor first points the settings at a
// temporary folder, starts the registries and registers the PNG filter, since the export later
// looks that filter up by index. Our side renders the document to a picture and passes it to the
// filter, and the other side runs rsvg-convert on the SVG. A change to a shape must be made in
// both halves of the loop, or the two sides no longer draw the same thing.
constexpr int kObjects = 10000;
constexpr int kInch = 72000;
// The side is 1,440,000 units, so with 2000 pixels across it one pixel covers 720 units.
constexpr int kSide = 20 * kInch;
constexpr int kPixels = 2000;
const char* const kWork = "export 10,000 curves as a 2000 x 2000 PNG";

struct SharedDrawing {
    // Declared first and so destroyed last, after the document.
    TestSupport::TempFolder folder;
    std::unique_ptr<CVectrineDoc> doc;
    std::string svg;
    int pngFilter { -1 };

    SharedDrawing()
    {
        // The last argument 0 keeps a platform already chosen by the caller, while the 1 on the
        // next lines replaces the user's own folders. All of this comes before the registries are
        // started, so that paths they take from the environment lie in the temporary folder.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("HOME", folder.Native("").c_str(), 1);
        setenv("XDG_DATA_HOME", folder.Native("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.Native("config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");
        // The installation's PNG filter, the imaging toolkit's.
        CFilterRegistry& filters = GetFilterRegistry();
        filters.AddExportFilter(CreateFilter(L"Portable Network Graphics", L"L,-,PNG,75,0,R"));
        // Takes the last position in the list as that of the filter just added, so nothing else
        // may be registered between the two lines.
        pngFilter = int(filters.GetExportFilters().GetSize()) - 1;

        doc = std::make_unique<CVectrineDoc>();
        // Keeps the framework from deleting the document when its last view closes, because the
        // unique pointer owns it.
        doc->m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(kSide, kSide));
        model.SetMargins(CRect(0, 0, 0, 0));
        doc->SetDocModel(model);
        CSpread* spread = doc->GetSpread(0);
        const CRect page = spread->GetBounds();

        svg = folder.Native("drawing.svg");
        // This stream is local to the constructor, so it is flushed and closed before rsvg-convert
        // can be started on the file.
        std::ofstream out(svg);
        // One SVG unit is one pixel of the export: 100 per inch.
        const double scale = double(kPixels) / kSide;
        // Moves a coordinate to the page's origin and then scales it. A point 72000 units from the
        // left edge comes out at 100.
        auto px = [&](int v, int origin) { return (v - origin) * scale; };
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kPixels << "\" height=\"" << kPixels
            << "\" viewBox=\"0 0 " << kPixels << " " << kPixels << "\">\n"
            << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
        // The fixed seed gives the same sequence of numbers on each run, so results from different
        // runs concern the same drawing.
        std::mt19937 random(11);
        // The upper limits leave room for the largest size, 60000, so no outline crosses the right
        // or bottom edge of the page.
        std::uniform_int_distribution<int> x(page.left, page.right - 60000), y(page.top, page.bottom - 60000);
        std::uniform_int_distribution<int> size(6000, 60000), colour(0, 0xFFFFFF);
        for (int i = 0; i < kObjects; ++i) {
            const int left = x(random), top = y(random), w = size(random), h = size(random);
            Q2DCurve curve;
            // The outline starts at the middle of the left side, arches over to the middle of the
            // right side, runs straight to the middle of the bottom and closes.
            curve.StartCurve(CPoint(left, top + h / 2));
            curve.AddCubic(CPoint(left, top), CPoint(left + w, top), CPoint(left + w, top + h / 2));
            curve.AddLine(CPoint(left + w / 2, top + h));
            curve.AddClose();
            // Drawn for gradient shapes too, though they do not use it, so the choice of fill does
            // not shift the random numbers of later shapes.
            const COLORREF fill = static_cast<COLORREF>(colour(random));
            // The three cycles overlap to give mixed cases. Shape 35 has a gradient, is
            // transparent and gets a line of 400 units, while shape 4 is plain with a line of 1200
            // units, about 1.67 pixels.
            const bool gradient = i % 7 == 0;
            const bool transparent = i % 5 == 0;
            const int lineWidth = i % 3 == 0 ? 0 : 400 + (i % 5) * 200;
            Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
            if (gradient) {
                // Black to white across the curve's box, left to right.
                QuarnGDI::CFillLinear linear;
                linear.SetDefaultControls(CRect(left, top, left + w, top + h));
                object->SetFill(linear, false, true);
            } else {
                object->SetFill(QuarnGDI::CFillSolid(fill), false, true);
            }
            if (lineWidth > 0)
                object->SetLineStyle(QuarnGDI::CLineStyle(lineWidth), QuarnGDI::CLineStyle::MaskAll);
            if (transparent)
                object->SetTransparency(QuarnGDI::CTransparencyFlat(200));
            spread->AddObject(object.Get());

            if (gradient)
                out << "<linearGradient id=\"g" << i << "\" gradientUnits=\"userSpaceOnUse\" x1=\""
                    << px(left, page.left) << "\" y1=\"0\" x2=\"" << px(left + w, page.left)
                    << "\" y2=\"0\"><stop offset=\"0\" stop-color=\"#000\"/>"
                       "<stop offset=\"1\" stop-color=\"#fff\"/></linearGradient>\n";
            char fillText[16];
            // The channels are taken out one by one because a COLORREF keeps red in its lowest
            // byte. The value 0x0000FF is pure red and must be written as #ff0000.
            std::snprintf(fillText, sizeof fillText, "#%02x%02x%02x", GetRValue(fill), GetGValue(fill), GetBValue(fill));
            out << "<path d=\"M" << px(left, page.left) << "," << px(top + h / 2, page.top) << " C"
                << px(left, page.left) << "," << px(top, page.top) << " " << px(left + w, page.left) << ","
                << px(top, page.top) << " " << px(left + w, page.left) << "," << px(top + h / 2, page.top) << " L"
                << px(left + w / 2, page.left) << "," << px(top + h, page.top) << " Z\" fill=\""
                << (gradient ? "url(#g" + std::to_string(i) + ")" : std::string(fillText)) << "\"";
            if (lineWidth > 0)
                out << " stroke=\"#000\" stroke-width=\"" << lineWidth * scale << "\"";
            // The opacity is set on the whole path, so it covers fill and stroke together. 200 of
            // 255 is about 0.784.
            if (transparent)
                out << " opacity=\"" << 200 / 255.0 << "\"";
            out << "/>\n";
        }
        out << "</svg>\n";
    }
};

SharedDrawing& Shared()
{
    static SharedDrawing drawing;
    return drawing;
}

void BM_PngExportOurs(benchmark::State& state)
{
    SharedDrawing& drawing = Shared();
    vn::bench::Ours(state, kWork);
    const CString path(VnFromNativePath(drawing.folder.Native("ours.png")).c_str());
    CExportOptions options;
    options.m_nFilterIndex = drawing.pngFilter;
    options.m_nFormat = CFilterRegistry::TypePng;
    options.m_nBitDepth = 24;
    // The product comes first because kInch / kSide alone would be 0 in whole numbers. 2000 *
    // 72000 is 144,000,000, which fits an int, and divided by 1,440,000 it gives 100 pixels per
    // inch.
    options.m_nResolution = kPixels * kInch / kSide;
    options.m_nWidth = kPixels;
    options.m_nHeight = kPixels;
    CFilter& filter = *GetFilterRegistry().GetExportFilters()[drawing.pngFilter];
    for (auto _ : state) {
        // The data source and the picture are made anew in each pass, so rendering is timed along
        // with writing the file. The picture is tested for null before the filter gets it.
        CVectrineDataSource source(drawing.doc.get(), 0, options);
        std::unique_ptr<CGdiFile> picture(source.RenderExportPicture(options));
        if (!picture || filter.ExportPicture(path, picture.get(), nullptr, &options) != CFilter::Done) {
            state.SkipWithError("the picture was not written");
            return;
        }
    }
}
BENCHMARK(BM_PngExportOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PngExportRsvg(benchmark::State& state)
{
    SharedDrawing& drawing = Shared();
    // Checked before the label is set and before the loop, so a machine without the program
    // reports a skipped benchmark.
    if (!TestSupport::HasProgram("rsvg-convert")) {
        state.SkipWithError("rsvg-convert is not installed");
        return;
    }
    vn::bench::Anchor(state, kWork, "rsvg-convert");
    const std::string out = drawing.folder.Native("rsvg.png");
    for (auto _ : state) {
        if (TestSupport::RunProgram({ "rsvg-convert", "-w", std::to_string(kPixels), "-h", std::to_string(kPixels),
                                      "-o", out, drawing.svg }) != 0) {
            state.SkipWithError("rsvg-convert failed");
            return;
        }
    }
}
// Wall-clock time is needed here because the work happens in a child process, whose CPU time is
// not in that of the benchmark's thread. Our side uses it as well, to keep the two comparable.
BENCHMARK(BM_PngExportRsvg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

