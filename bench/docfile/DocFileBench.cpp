// A drawing of 100,000 curves saved and opened as a document file, and in
// the same run zlib compressing and expanding the bytes of its spread record
// in the writer's blocks and level: what the file layer costs beyond zlib.
// Then drawings of 50,000 to 200,000 objects, one in six a text, opened: the
// time should grow with the objects, not faster.
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/settings/RegistryKey.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Kernel/PtrMapsSession.h>
#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Story/Root.h>
#include <benchmark/benchmark.h>
#include <vnpath.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One shared setup builds a drawing in memory and also serializes its spread into a plain byte
// vector. The save and open benchmarks take the drawing through a file in a temporary folder,
// while the zlib ones work on that byte vector and never touch the disk. Drawings with text are
// written once per object count and then only opened. Each benchmark fetches what it needs before
// its loop, so building the drawings stays outside the measured time.
constexpr int kCurves = 100000;
// The writer's block size and zlib level.
constexpr size_t kBlock = 0x80000;
constexpr int kLevel = 9;

// Answers a message box with OK at once, so that a prompt raised during a run does not wait for a
// user.
int AnswerQuietly(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

struct Setup {
    std::string folder;
    std::wstring path;
    std::unique_ptr<CVectrineDoc> doc;
    std::vector<BYTE> spreadBytes;

    Setup()
    {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char home[] = "/tmp/vn-docbench-XXXXXX";
        folder = mkdtemp(home);
        // Set ahead of the registry and user file calls below, so whatever looks up these
        // variables from here on lands in the folder the destructor deletes.
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");
        VnSetMessageBoxHook(&AnswerQuietly);
        // The document takes the converted path; BM_SaveDocument asks for the file size with the
        // native one, so the two file names must stay alike.
        path = VnFromNativePath(folder + "/large.vnd");

        doc = std::make_unique<CVectrineDoc>();
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(8 * 72000, 11 * 72000));
        doc->SetDocModel(model);
        CSpread* spread = doc->GetSpread(0);
        for (int i = 0; i < kCurves; ++i) {
            // Rows of 400: object 401 lands at x 1400, y 3000. Rectangles are at most 1016 wide
            // and 2012 high, so neighbours never touch, and the 250 rows end at 749,012, inside
            // the sheet's height of 792,000. The remainders by 17, 13 and 256 vary size and
            // colour, so the record is not one shape repeated.
            const int x = (i % 400) * 1400, y = (i / 400) * 3000;
            Q2DCurve curve;
            curve.AddRect(CRect(x, y, x + 1000 + i % 17, y + 2000 + i % 13));
            Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
            object->SetFill(QuarnGDI::CFillSolid(RGB(i % 256, 40, 200)), false, true);
            spread->AddObject(object.Get());
        }
        CMemFile mem;
        {
            CArchive ar(&mem, CArchive::store);
            Persist::CPtrMapsSession maps(ar);
            ar.WriteObject(spread);
            // Flushes what the archive still buffers into the memory file; the length read below
            // would otherwise miss the tail.
            ar.Close();
        }
        // Read before Detach, which hands over the buffer and leaves the memory file empty. The
        // buffer then belongs to this code, hence the free after the copy.
        const ULONGLONG size = mem.GetLength();
        BYTE* bytes = mem.Detach();
        spreadBytes.assign(bytes, bytes + size);
        free(bytes);
    }
    ~Setup()
    {
        // Members are destroyed only after this body has run, so the document is released by hand
        // while the registry keys and the folder still exist.
        doc.reset();
        FreeRegistryKeys();
        std::filesystem::remove_all(folder);
    }
};

Setup& TheSetup()
{
    // Built on the first call and kept until the program exits, so all benchmarks share one
    // drawing.
    static Setup setup;
    return setup;
}

// A saved drawing of that many objects, every sixth a line of text.
std::wstring TextDrawing(int objects)
{
    // Paths by object count: a second request for the same count returns the file already written.
    static std::map<int, std::wstring> saved;
    auto found = saved.find(objects);
    if (found != saved.end())
        return found->second;
    // Comes before the document below is made, because the first call also initializes the
    // registry keys and the message box hook.
    Setup& s = TheSetup();
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(8 * 72000, 11 * 72000));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);
    for (int i = 0; i < objects; ++i) {
        const int x = (i % 400) * 1400, y = (i / 400) * 3000;
        // Indices 0, 6, 12 and so on become texts: 8,334 of 50,000 objects. The others are the
        // same rectangles as in the large drawing.
        if (i % 6 == 0) {
            Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
            text->SetDocumentRoot(&doc.GetStoryRoot());
            text->SetText(L"Text number " + CString(std::to_wstring(i).c_str()));
            text->MoveOriginTo(x, y);
            spread->AddObject(text.Get());
            continue;
        }
        Q2DCurve curve;
        curve.AddRect(CRect(x, y, x + 1000 + i % 17, y + 2000 + i % 13));
        Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
        object->SetFill(QuarnGDI::CFillSolid(RGB(i % 256, 40, 200)), false, true);
        spread->AddObject(object.Get());
    }
    const std::wstring path = VnFromNativePath(s.folder + "/text" + std::to_string(objects) + ".vnd");
    doc.OnSaveDocument(path.c_str());
    return saved[objects] = path;
}

void BM_SaveDocument(benchmark::State& state)
{
    Setup& s = TheSetup();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.doc->OnSaveDocument(s.path.c_str()));
    // Taken after the loop, so it is the size of the last save. The ratio sets the whole file
    // against the uncompressed spread record, to be read beside zlib_ratio.
    const auto fileSize = std::filesystem::file_size(s.folder + "/large.vnd");
    state.counters["file_bytes"] = double(fileSize);
    state.counters["record_bytes"] = double(s.spreadBytes.size());
    state.counters["file_ratio"] = double(fileSize) / double(s.spreadBytes.size());
}

void BM_OpenDocument(benchmark::State& state)
{
    Setup& s = TheSetup();
    // Saved here too, so that this benchmark also works when a filter leaves BM_SaveDocument out.
    s.doc->OnSaveDocument(s.path.c_str());
    for (auto _ : state) {
        // A new document for each iteration; its construction and destruction count in the time.
        CVectrineDoc opened;
        if (!opened.OnOpenDocument(s.path.c_str()))
            state.SkipWithError("the document did not open");
        benchmark::DoNotOptimize(opened.GetSpreadCount());
    }
}

void BM_OpenTextDocument(benchmark::State& state)
{
    const std::wstring path = TextDrawing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CVectrineDoc opened;
        if (!opened.OnOpenDocument(path.c_str()))
            state.SkipWithError("the document did not open");
        benchmark::DoNotOptimize(opened.GetStoryRoot().GetStoryCount());
    }
    state.counters["objects"] = double(state.range(0));
    // Gives Complexity() the N of this run, from which it fits the growth over the three sizes.
    // Linear growth would double the time from 50,000 to 100,000 objects and again to 200,000.
    state.SetComplexityN(state.range(0));
}

std::vector<std::vector<BYTE>> CompressBlocks(const std::vector<BYTE>& bytes)
{
    std::vector<std::vector<BYTE>> blocks;
    // Each block becomes a zlib stream of its own. A record of 1,200,000 bytes gives two blocks of
    // 524,288 and a last one of 151,424; an empty record gives none.
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
        const size_t n = std::min(kBlock, bytes.size() - at);
        // The worst-case size for n bytes. compress2 takes it as the room available and overwrites
        // it with the size used, to which the block is then cut.
        uLongf packed = compressBound(static_cast<uLong>(n));
        std::vector<BYTE> block(packed);
        compress2(block.data(), &packed, bytes.data() + at, static_cast<uLong>(n), kLevel);
        block.resize(packed);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

void BM_ZlibCompress(benchmark::State& state)
{
    Setup& s = TheSetup();
    size_t packed = 0;
    for (auto _ : state) {
        const auto blocks = CompressBlocks(s.spreadBytes);
        // Started again in each iteration, so the counters report one pass and not the sum of them
        // all.
        packed = 0;
        for (const auto& block : blocks)
            packed += block.size();
    }
    state.counters["packed_bytes"] = double(packed);
    state.counters["zlib_ratio"] = double(packed) / double(s.spreadBytes.size());
}

void BM_ZlibUncompress(benchmark::State& state)
{
    Setup& s = TheSetup();
    const auto blocks = CompressBlocks(s.spreadBytes);
    std::vector<BYTE> out(kBlock);
    for (auto _ : state) {
        for (const auto& block : blocks) {
            // Reset for each block, since uncompress replaces the capacity with the size it wrote.
            // One buffer of kBlock bytes is enough because no block held more before compression.
            uLongf n = static_cast<uLongf>(out.size());
            uncompress(out.data(), &n, block.data(), static_cast<uLong>(block.size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// The iteration counts are fixed because one pass is long; the library would otherwise pick the
// number itself.
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenTextDocument)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(50000)->Arg(100000)->Arg(200000)->Complexity();
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
