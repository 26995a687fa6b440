// Copy and paste of 10,000 filled shapes through the program's selection
// format: writing the selection stream as the clipboard asks for it, and
// reading it back as Paste does (with the class test on every class name).
#include "importexport/VectrineDataSource.h"
#include "importexport/import/ImportMan.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"

#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times both directions of a copy and paste on one shared drawing of squares, all of them
// selected. Copying writes the selection to a memory file and returns its bytes. Pasting takes
// such bytes, made once before its loop, and reads them into a new selection on the same document.
constexpr int kObjects = 10000;

struct Drawing {
    CVectrineDoc doc;
    // Refers to the document above, and being declared after it is destroyed before it.
    std::unique_ptr<CSelection> selection;

    Drawing()
    {
        doc.SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
        CBaseDoVector objects;
        for (int i = 0; i < kObjects; ++i) {
            Q2DCurve curve;
            // Squares of 2000 units stand 3000 apart, so neighbours never touch. Object 250 lies
            // at x = 150000, y = 6000.
            const int x = (i % 100) * 3000, y = (i / 100) * 3000;
            curve.AddRect(CRect(x, y, x + 2000, y + 2000));
            Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
            object->SetFill(QuarnGDI::CFillSolid(RGB(i % 256, 90, 200)), false, true);
            doc.GetSpread(0)->AddObject(object.Get());
            objects.emplace_back(object.Get());
        }
        selection = std::make_unique<CSelection>(&doc);
        selection->SetObjects(objects, 0);
    }

    std::vector<BYTE> Copy() const
    {
        CVectrineDataSource source(selection.get());
        CMemFile file;
        source.WriteSelection(file, true);
        // The length must be read before Detach, which takes the buffer away from the file.
        const auto size = static_cast<size_t>(file.GetLength());
        BYTE* p = file.Detach();
        std::vector<BYTE> bytes(p, p + size);
        // CMemFile allocates with the malloc family, so the detached buffer is released with free
        // and not delete.
        free(p);
        return bytes;
    }
};

Drawing& TheDrawing()
{
    static Drawing drawing;
    return drawing;
}

void BM_CopySelection(benchmark::State& state)
{
    Drawing& drawing = TheDrawing();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<BYTE> stream = drawing.Copy();
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CopySelection)->Unit(benchmark::kMillisecond);

void BM_PasteSelection(benchmark::State& state)
{
    Drawing& drawing = TheDrawing();
    const std::vector<BYTE> stream = drawing.Copy();
    for (auto _ : state) {
        CSelection pasted(&drawing.doc);
        CSelectionInfo info;
        // The file works directly on the vector's memory and does not free it, so the vector must
        // outlive it. The cast is needed only because the constructor takes a non-const pointer.
        CMemFile file(const_cast<BYTE*>(stream.data()), static_cast<UINT>(stream.size()));
        CImportMan::ReadSelection(file, pasted, &info);
        benchmark::DoNotOptimize(pasted.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PasteSelection)->Unit(benchmark::kMillisecond);

} // namespace
