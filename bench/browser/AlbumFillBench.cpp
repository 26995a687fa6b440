// Filling the open-documents browser's album from a folder of saved work:
// 160 drawings with their stored previews and 20 one-page PDF files. Each
// document's item is made as the browser's thread makes it (the stored
// preview read and decoded, the summary read); libgsf's gsf tool reads the
// same preview streams out of the same files, one run a file, as the anchor.
// The PDF files' first pages are drawn 96 pixels wide beside pdftoppm
// (-scale-to 96) drawing the same pages. The tools' runs include their
// start-up, which BM_GsfStartUp measures alone. Compare times per iteration.
#include "../../fuzz/docfile/FuzzDocumentSetup.h"

#include "browser/VectrineAlbumItem.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"

#include <BenchPairs.h>
#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <TestSupport/HandPdf.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <vnpath.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Compares making album items with running command-line tools on the same files. Files builds one
// shared folder the first time a benchmark asks for it, and each benchmark that reads it checks
// that it was made before starting its timed loop. MakeItems and GsfCat take a count, so that one
// body serves both the single document and the full set. A document that gives no preview, or a
// tool that fails on a file, ends the run with an error instead of a figure.
constexpr int kDrawings = 160;
constexpr int kPdfs = 20;

// The blue level is the last digit of shade in tenths, so 13 gives 0.3. Twenty files therefore use
// ten shades, each twice.
std::string OnePagePdf(int shade)
{
    return TestSupport::HandPdf(1, "0 0 " + std::to_string(shade % 10 / 10.0) + " rg 20 20 500 700 re f", 595, 842);
}

// Everything is written in the constructor. If the first save fails, it returns with made still
// false and both lists empty, so callers must test made before they index into them.
struct Folder {
    TestSupport::TempFolder folder;
    std::vector<std::string> drawings;
    std::vector<std::string> pdfs;
    bool made = false;

    Folder()
    {
        SetUpDocuments();
        // A page of 200 filled squares, so that the preview shows something.
        CVectrineDoc doc;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        doc.SetDocModel(model);
        for (int i = 0; i < 200; ++i) {
            Q2DCurve curve;
            // Lays the shapes out in 20 columns and 10 rows: number 45 is in column 5, row 2, at x
            // = 100000, y = 80000. Each is 15000 by 30000, which leaves gaps of 5000 and 10000.
            const int x = (i % 20) * 20000, y = (i / 20) * 40000;
            curve.AddRect(CRect(x, y, x + 15000, y + 30000));
            Kernel::CPtr<CPolyCurveDo> square = new CPolyCurveDo(curve);
            // With i below 200, both changing colour parts stay within 0 to 255.
            square->SetFill(QuarnGDI::CFillSolid(RGB(i, 255 - i, 90)), false, true);
            doc.GetSpread(0)->AddObject(square.Get());
        }
        const std::string first = folder.Native("d000.vnd");
        if (!doc.OnSaveDocument(VnFromNativePath(first).c_str()))
            return;
        drawings.push_back(first);
        // Only the first drawing is saved through the document; the other 159 are plain copies of
        // its file and so hold the same preview.
        for (int i = 1; i < kDrawings; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "d%03d.vnd", i);
            drawings.push_back(folder.Native(name));
            std::filesystem::copy_file(first, drawings.back());
        }
        for (int i = 0; i < kPdfs; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "p%03d.pdf", i);
            pdfs.push_back(folder.Native(name));
            std::ofstream(pdfs.back(), std::ios::binary) << OnePagePdf(i);
        }
        made = true;
    }
};

Folder& Files()
{
    static Folder folder;
    return folder;
}

void MakeItems(benchmark::State& state, size_t count)
{
    if (!Files().made)
        return state.SkipWithError("the documents could not be written");
    // Paths are converted ahead of the loop, to keep that out of the time.
    std::vector<CString> paths;
    for (size_t i = 0; i < count; ++i)
        paths.emplace_back(VnFromNativePath(Files().drawings[i]).c_str());
    for (auto _ : state)
        for (const CString& path : paths) {
            Kernel::CPtr<CVectrineAlbumItem> item(new CVectrineAlbumItem(L"", L"", L"", path));
            if (!item->HasPreview())
                return state.SkipWithError("a document gave no preview");
            benchmark::DoNotOptimize(item->GetPreview().Get());
        }
}

void GsfCat(benchmark::State& state, size_t count)
{
    if (!Files().made)
        return state.SkipWithError("the documents could not be written");
    for (auto _ : state)
        for (size_t i = 0; i < count; ++i) {
            std::string out;
            // An empty stream counts as a failure even when gsf exits with 0.
            if (TestSupport::RunProgram({ "gsf", "cat", Files().drawings[i], "Preview" }, &out) != 0 || out.empty())
                return state.SkipWithError("gsf could not read the preview stream");
        }
}

void BM_AlbumFirstItem(benchmark::State& state)
{
    vn::bench::Ours(state, "first document's preview");
    MakeItems(state, 1);
}

void BM_GsfFirstItem(benchmark::State& state)
{
    vn::bench::Anchor(state, "first document's preview", "gsf cat");
    GsfCat(state, 1);
}

void BM_AlbumAllPreviews(benchmark::State& state)
{
    // The number in this text is typed by hand and has to follow kDrawings; the gsf benchmark must
    // use the same words.
    vn::bench::Ours(state, "160 documents' previews");
    MakeItems(state, kDrawings);
}

void BM_GsfAllPreviews(benchmark::State& state)
{
    vn::bench::Anchor(state, "160 documents' previews", "gsf cat");
    GsfCat(state, kDrawings);
}

// One run per iteration. BM_GsfAllPreviews starts the tool 160 times per iteration, so its share
// of start-up is about 160 times this figure.
void BM_GsfStartUp(benchmark::State& state)
{
    for (auto _ : state)
        TestSupport::RunProgram({ "gsf", "help" });
}

void BM_AlbumPdfThumbnails(benchmark::State& state)
{
    vn::bench::Ours(state, "20 PDF first pages, 96 pixels");
    if (!Files().made)
        return state.SkipWithError("the files could not be written");
    for (auto _ : state)
        for (const std::string& pdf : Files().pdfs) {
            // The path is not one of the folder's drawings; the thumbnail comes from the PDF
            // loaded in the next step.
            Kernel::CPtr<CVectrineAlbumItem> item(new CVectrineAlbumItem(L"", L"", L"", L"C:\\none.vnd"));
            if (!item->LoadPdfPreview(CString(VnFromNativePath(pdf).c_str()), 96))
                return state.SkipWithError("a PDF gave no thumbnail");
        }
}

void BM_PdftoppmThumbnails(benchmark::State& state)
{
    vn::bench::Anchor(state, "20 PDF first pages, 96 pixels", "pdftoppm -scale-to 96");
    if (!Files().made)
        return state.SkipWithError("the files could not be written");
    // All the PDFs share this output prefix, so each run writes over the thumbnail of the one
    // before. Encoding and writing the PNG are part of the tool's time.
    const std::string out = Files().folder.Native("thumb");
    for (auto _ : state)
        for (const std::string& pdf : Files().pdfs)
            if (TestSupport::RunProgram({ "pdftoppm", "-q", "-f", "1", "-l", "1", "-scale-to", "96", "-png", pdf, out }) != 0)
                return state.SkipWithError("pdftoppm failed");
}

} // namespace

BENCHMARK(BM_AlbumFirstItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GsfFirstItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumAllPreviews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GsfAllPreviews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GsfStartUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumPdfThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdftoppmThumbnails)->Unit(benchmark::kMillisecond);
