// A 10 x 10 inch page of 10,000 curves (circles and open arcs) in the eight
// pen colours and three widths, exported by the plotter plug-in's render
// context and file writer at the default curve resolution and plotter
// units. Beside it, hp2xx reads the same file and draws it as a PNG at 75
// dots an inch; its time is that of the run less that of hp2xx on a file of
// the header alone, so starting the program does not count.
#include "BenchPairs.h"

#include <QuarnHPGL/HPGLFile.h>
#include <QuarnHPGL/HPGLPenLibrary.h>
#include <QuarnHPGL/HPGLRenderContext.h>

#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>

#include <vnpath.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kInch = 72000;
constexpr int kCurves = 10000;
const std::string kWork = "a page of 10,000 curves in 8 colours and 3 widths as HP-GL/2";

std::filesystem::path Folder()
{
    const auto folder = std::filesystem::temp_directory_path() / "vn_bench_hpgl";
    std::filesystem::create_directories(folder);
    return folder;
}

struct CPage {
    CPage()
    {
        for (const QuarnHPGL::CBuiltInColour& colour : QuarnHPGL::kBuiltInColours)
            fills.push_back(std::make_unique<QuarnGDI::CFillSolid>(colour.colour));
        for (double width : { 720.0, 1440.0, 2880.0 })
            styles.push_back(std::make_unique<QuarnGDI::CLineStyleSolid>(width));
        for (int i = 0; i < kCurves; ++i) {
            auto* pCurve = new Q2DCurve;
            const int cx = (i % 100) * kInch / 10 + kInch / 20, cy = (i / 100) * kInch / 10 + kInch / 20;
            const int r = kInch / 50 + (i % 7) * kInch / 400;
            pCurve->AppendEllipse(r, r, (i % 4) * 9000, i % 3 == 0 ? 27000 : 36000, cx, cy);
            pCurve->SetIsClosed(i % 3 != 0);
            auto one = std::make_unique<Q2DPolyCurve>();
            one->Add(pCurve);
            curves.push_back(std::move(one));
        }
    }

    // The plug-in's export of the page to the file; the file's size.
    std::uintmax_t Export(const std::filesystem::path& path) const
    {
        QuarnHPGL::CHPGLSettings settings;
        settings.pens = QuarnHPGL::MakeDefaultLibrary().pens;
        for (int i = 0; i < 8; ++i)
            settings.colours[settings.pens[i].colourName] = QuarnHPGL::kBuiltInColours[i].colour;
        QuarnHPGL::CHPGLFile file;
        if (!file.Open(CString(VnFromNativePath(path.string()).c_str()), nullptr))
            return 0;
        file.SetPlotterUnits(settings.plotterUnits);
        file.WriteHeader(settings);
        QuarnHPGL::CHPGLRenderContext context(&settings, CSize(10 * kInch, 10 * kInch));
        context.SetFile(&file);
        {
            QuarnGDI::CRenderContextStack stack(&context);
            for (int i = 0; i < kCurves; ++i) {
                QuarnGDI::CPenSession pen(&stack, fills[i % fills.size()].get(), nullptr, styles[i % styles.size()].get());
                stack.DrawPolyCurve(*curves[i]);
            }
        }
        file.Close();
        return std::filesystem::file_size(path);
    }

    std::vector<std::unique_ptr<QuarnGDI::CFillSolid>> fills;
    std::vector<std::unique_ptr<QuarnGDI::CLineStyleSolid>> styles;
    std::vector<std::unique_ptr<Q2DPolyCurve>> curves;
};

const CPage& Page()
{
    static const CPage page;
    return page;
}

void Ours(benchmark::State& state)
{
    const auto path = Folder() / "page.plt";
    std::uintmax_t size = 0;
    for (auto _ : state)
        size = Page().Export(path);
    state.counters["file_bytes"] = double(size);
    vn::bench::Ours(state, kWork);
}
BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

double Run(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Hp2xx(benchmark::State& state)
{
    if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) {
        state.SkipWithError("hp2xx is not installed");
        return;
    }
    const auto folder = Folder();
    const auto page = folder / "anchor.plt", empty = folder / "empty.plt";
    const std::uintmax_t size = Page().Export(page);
    // The header alone, and one short stroke so that hp2xx has a picture to draw.
    {
        QuarnHPGL::CHPGLSettings settings;
        settings.pens = QuarnHPGL::MakeDefaultLibrary().pens;
        QuarnHPGL::CHPGLFile file;
        file.Open(CString(VnFromNativePath(empty.string()).c_str()), nullptr);
        file.WriteHeader(settings);
        file.SelectPen(1);
        file.PenUp(0, 0);
        file.PenDown(10, 10);
        file.Close();
    }
    const std::string head = "hp2xx -q -m png -d 75 -t -f " + (folder / "out.png").string() + " ";
    for (auto _ : state) {
        const double with = Run(head + page.string()), without = Run(head + empty.string());
        if (with < 0 || without < 0) {
            state.SkipWithError("hp2xx failed");
            break;
        }
        state.SetIterationTime(std::fmax(with - without, 1e-6));
    }
    state.counters["file_bytes"] = double(size);
    vn::bench::Anchor(state, kWork, "hp2xx reading and drawing it");
}
BENCHMARK(Hp2xx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
