// Importing a PDF file of 20 pages with 5,000 paths a page (filled and
// stroked curves and rectangles in many colours, written here) into a new
// drawing, beside poppler's pdftocairo turning the same file into SVG (its
// whole run, the program's start included: a few milliseconds of the whole).
#include "importexport/import/PdfImporter.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

#include <BenchPairs.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <benchmark/benchmark.h>
#include <vnpath.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a PDF in memory, writes it to a temporary folder once, and times two readers on that one
// file. The page content is generated first, then wrapped in numbered objects whose byte offsets
// go into the cross-reference table. Our side times the import into a new document, and the other
// side times a whole pdftocairo process. Both use manual time and count the same number of paths,
// so their rates are comparable.
constexpr int kPages = 20;
constexpr int kPathsPerPage = 5000;
const char* const kWork = "import a 20-page PDF of 5,000 paths a page";

// One page's drawing: a grid of small shapes, each its own path.
std::string PageContent(int page)
{
    std::string content;
    char line[256];
    for (int i = 0; i < kPathsPerPage; ++i) {
        // The shapes stand in 100 columns and 50 rows. The last one, i = 4999, lands at x = 20 +
        // 99 * 5.6 = 574.4 and y = 20 + 49 * 15 = 755, still inside the 595 x 842 page.
        const double x = 20 + (i % 100) * 5.6;
        const double y = 20 + (i / 100) * 15.0;
        // The remainder keeps each channel between 0 and 1, as the colour operators expect. On
        // page 0, shape 1 gets 37/255, 91/255 and 53/255, written as 0.145, 0.357 and 0.208.
        const double r = ((i * 37 + page * 11) % 256) / 255.0, g = ((i * 91) % 256) / 255.0, b = ((i * 53 + page) % 256) / 255.0;
        switch (i % 3) {
        case 0: // a filled rectangle
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f rg %.2f %.2f 4.5 12 re f\n", r, g, b, x, y);
            break;
        case 1: // a filled closed curve
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f rg %.2f %.2f m %.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f %.2f %.2f %.2f %.2f c h f\n",
                          r, g, b, x, y, x + 1, y + 10, x + 4, y + 10, x + 5, y, x + 4, y - 3, x + 1, y - 3, x, y);
            break;
        default: // a stroked open curve
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f RG 0.7 w %.2f %.2f m %.2f %.2f %.2f %.2f %.2f %.2f c S\n", r, g, b,
                          x, y, x + 2, y + 12, x + 3, y - 4, x + 5, y + 8);
            break;
        }
        content += line;
    }
    return content;
}

// The file, its cross-reference table counted as it is written.
std::string ManyPathsPdf()
{
    // The object at index i gets number i + 1, so the catalog is 1 and the page tree is 2. The
    // page tree starts as an empty slot because its list of kids is known only after the loop.
    std::vector<std::string> objects = { "<< /Type /Catalog /Pages 2 0 R >>", "" };
    std::string kids;
    for (int page = 0; page < kPages; ++page) {
        // Each page takes two numbers, its own and the next one for its content. Page 0 is object
        // 3 with content 4, page 1 is 5 with 6, and page 19 is 41 with 42.
        const size_t number = objects.size() + 1;
        kids += std::to_string(number) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(number + 1)
                          + " 0 R >>");
        const std::string content = PageContent(page);
        // The length covers the content alone, not the line break added before endstream.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset must be taken before the object is appended, since the table has to point at
        // the first byte of its header.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t table = pdf.size();
    // The count is one more than the number of objects because entry 0 heads the free list. With
    // 42 objects it is 43.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        // A table entry is exactly 20 bytes, counting the space and line break at its end, and the
        // extra byte holds the terminating null. Readers find entries by multiplying, so the width
        // must not change.
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(table)
           + "\n%%EOF\n";
    return pdf;
}

struct SharedFile {
    TestSupport::TempFolder folder;
    std::string path;

    SharedFile()
    {
        path = folder.Native("many.pdf");
        const std::string bytes = ManyPathsPdf();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a benchmark opens it.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

SharedFile& Shared()
{
    static SharedFile file;
    return file;
}

void BM_PdfImportOurs(benchmark::State& state)
{
    SharedFile& file = Shared();
    vn::bench::Ours(state, kWork);
    int objects = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<CVectrineDoc>();
        doc->SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
        const auto start = std::chrono::steady_clock::now();
        {
            // Opening, importing and destroying the importer all fall between the two clock
            // readings.
            PdfImporter importer;
            if (!importer.OpenFile(VnFromNativePath(file.path).c_str()) || !importer.Import(doc.get(), nullptr)) {
                state.SkipWithError("the PDF file did not import");
                return;
            }
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Objects are counted after the clock has stopped, over all spreads of the document, and
        // afresh in each pass.
        objects = 0;
        for (int s = 0; s < doc->GetSpreadCount(); ++s)
            for (int i = 0; i < doc->GetSpread(s)->GetLayerCount(); ++i)
                objects += doc->GetSpread(s)->GetLayer(i)->GetCount();
    }
    state.counters["objects"] = objects;
    state.SetItemsProcessed(state.iterations() * kPages * kPathsPerPage);
}
BENCHMARK(BM_PdfImportOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_PdfImportPdftocairo(benchmark::State& state)
{
    SharedFile& file = Shared();
    vn::bench::Anchor(state, kWork, "pdftocairo -svg");
    // Every pass writes to this same path, so the folder holds one SVG however often the loop
    // runs.
    const std::string svg = file.folder.Native("many.svg");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (TestSupport::RunProgram({ "/usr/bin/pdftocairo", "-svg", file.path, svg }) != 0) {
            state.SkipWithError("pdftocairo could not read the file");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kPages * kPathsPerPage);
}
BENCHMARK(BM_PdfImportPdftocairo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
