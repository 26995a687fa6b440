// Tracing pictures into shapes as Autotrace does, beside potrace tracing the
// same pictures: a 1000 x 750 photograph-like picture (ImageMagick's plasma,
// reduced to 16 colours without dithering) and a picture of 2,000 areas (a
// grid of 50 x 40 cells in eight colours, no two neighbours alike). Both
// sides get the same colours: ours traces the reduced picture whole with
// tolerance 0 and no smoothing; potrace, which traces one colour at a time,
// gets one bitmap a colour (written before the timing) and is run once for
// each. Its runs include its start-up, which BM_PotraceStartUp measures.
// The counters give the polygons each side made (potrace: its curves).
#include "dialogs/trace/BitmapTracer.h"

#include <BenchPairs.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <benchmark/benchmark.h>
#include <vnimaging.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    BYTE r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::vector<std::string> masks;  // one bitmap file a colour, for potrace
};

// A binary PPM ("P6", maxval 255) as ImageMagick writes it.
bool ReadPpm(const std::string& path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> picture.width >> picture.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || picture.width <= 0 || picture.height <= 0)
        return false;
    picture.pixels.resize(size_t(picture.width) * picture.height);
    in.read(reinterpret_cast<char*>(picture.pixels.data()), std::streamsize(picture.pixels.size() * 3));
    return bool(in);
}

// One "P4" bitmap a colour: black where the picture has it.
void WriteMasks(Picture& picture, const TestSupport::TempFolder& folder, const std::string& stem)
{
    std::map<Rgb, int> colours;
    for (const Rgb& p : picture.pixels)
        colours.emplace(p, int(colours.size()));
    const int rowBytes = (picture.width + 7) / 8;
    for (const auto& [colour, index] : colours) {
        std::string bits(size_t(rowBytes) * picture.height, '\0');
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const Rgb& p = picture.pixels[size_t(y) * picture.width + x];
                if (p.r == colour.r && p.g == colour.g && p.b == colour.b)
                    bits[size_t(y) * rowBytes + x / 8] |= char(0x80 >> (x % 8));
            }
        picture.masks.push_back(folder.Native(stem + "-" + std::to_string(index) + ".pbm"));
        std::ofstream out(picture.masks.back(), std::ios::binary);
        out << "P4\n" << picture.width << " " << picture.height << "\n" << bits;
    }
}

struct Pictures {
    TestSupport::TempFolder folder;
    Picture photo, grid;
    bool made = false;

    Pictures()
    {
        const std::string plasma = folder.Native("photo.ppm");
        if (TestSupport::RunProgram({ "convert", "-size", "1000x750", "-seed", "7", "plasma:fractal", "-blur", "0x2",
                                      "+dither", "-colors", "16", "-depth", "8", plasma })
                != 0
            || !ReadPpm(plasma, photo))
            return;
        grid.width = 1000;
        grid.height = 720;
        const Rgb eight[] = { { 230, 30, 30 }, { 30, 160, 30 }, { 30, 30, 220 }, { 240, 200, 20 },
                              { 200, 30, 200 }, { 20, 200, 200 }, { 120, 60, 20 }, { 250, 250, 250 } };
        for (int y = 0; y < grid.height; ++y)
            for (int x = 0; x < grid.width; ++x)
                grid.pixels.push_back(eight[(x / 20 + 3 * (y / 18)) % 8]);
        WriteMasks(photo, folder, "photo");
        WriteMasks(grid, folder, "grid");
        made = true;
    }
};

Pictures& Files()
{
    static Pictures pictures;
    return pictures;
}

void Trace(benchmark::State& state, const Picture& picture)
{
    if (!Files().made)
        return state.SkipWithError("ImageMagick could not make the picture");
    int polygons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IMGBITMAPHANDLE bitmap;
        ImgInitBitmapHandle(&bitmap);
        ImgCreateBitmap(&bitmap, picture.width, picture.height, 32);
        bitmap.Order = IMG_ORDER_BGR;
        for (int y = 0; y < picture.height; ++y) {
            BYTE* row = ImgGetRow(&bitmap, y);
            for (int x = 0; x < picture.width; ++x) {
                const Rgb& p = picture.pixels[size_t(y) * picture.width + x];
                row[4 * x] = p.b;
                row[4 * x + 1] = p.g;
                row[4 * x + 2] = p.r;
                row[4 * x + 3] = 255;
            }
        }
        state.ResumeTiming();
        CBitmapTracer tracer(1, 0);
        HMETAFILE metafile = tracer.Trace(bitmap, nullptr);
        polygons = tracer.GetPolygonCount();
        state.PauseTiming();
        ::DeleteMetaFile(metafile);
        ImgFreeBitmap(&bitmap);
        state.ResumeTiming();
    }
    state.counters["polygons"] = polygons;
}

void Potrace(benchmark::State& state, const Picture& picture)
{
    if (!Files().made)
        return state.SkipWithError("ImageMagick could not make the picture");
    if (TestSupport::RunProgram({ "potrace", "--version" }) != 0)
        return state.SkipWithError("potrace is not installed");
    int curves = 0;
    const std::string out = Files().folder.Native("traced.svg");
    for (auto _ : state) {
        curves = 0;
        for (const std::string& mask : picture.masks) {
            if (TestSupport::RunProgram({ "potrace", "-b", "svg", "-o", out, mask }) != 0)
                return state.SkipWithError("potrace failed");
            state.PauseTiming();
            std::ifstream in(out);
            std::stringstream svg;
            svg << in.rdbuf();
            // Each curve of a path starts with a move.
            for (char c : svg.str())
                curves += c == 'M' || c == 'm';
            state.ResumeTiming();
        }
    }
    state.counters["polygons"] = curves;
}

void BM_TracePhoto(benchmark::State& state)
{
    vn::bench::Ours(state, "trace 1000 x 750 photograph, 16 colours");
    Trace(state, Files().photo);
}

void BM_PotracePhoto(benchmark::State& state)
{
    vn::bench::Anchor(state, "trace 1000 x 750 photograph, 16 colours", "potrace, a run a colour");
    Potrace(state, Files().photo);
}

void BM_TraceGrid(benchmark::State& state)
{
    vn::bench::Ours(state, "trace 2,000 areas in 8 colours");
    Trace(state, Files().grid);
}

void BM_PotraceGrid(benchmark::State& state)
{
    vn::bench::Anchor(state, "trace 2,000 areas in 8 colours", "potrace, a run a colour");
    Potrace(state, Files().grid);
}

void BM_PotraceStartUp(benchmark::State& state)
{
    for (auto _ : state)
        TestSupport::RunProgram({ "potrace", "--version" });
}

} // namespace

BENCHMARK(BM_TracePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PotracePhoto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PotraceGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PotraceStartUp)->Unit(benchmark::kMillisecond);
