// The Gallery pane's grid filled with a category of 100 designs, each a layer
// of ten filled and stroked curves or groups: the cells made (each measuring its
// design's bounds) and the grid painted at the small swatch size, which
// renders every thumbnail at its drawn size. Nothing else draws these
// thumbnails, so this stands alone.
#include "model/document/Layer.h"
#include "studio/panes/GalleryGridCell.h"

#include <BlobDrawing.h>
#include <QuarnUiGdi/GridCtrl.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kDesigns = 100, kPerDesign = 10;

struct Setup : vn::bench::BlobDrawing {
    std::vector<Kernel::CPtr<CLayer>> designs;
    QuarnUiGdi::CGridCtrl grid;

    Setup() : BlobDrawing("/tmp/vn-gallerybench-XXXXXX", kDesigns * kPerDesign, 800, 600)
    {
        CLayer* pSource = doc->GetSpread(0)->GetLayer(0);
        for (int d = 0; d < kDesigns; ++d) {
            Kernel::CPtr<CLayer> design(new CLayer);
            // Grouped pairs make fewer objects than blobs: the last designs start again.
            for (int i = 0; i < kPerDesign; ++i)
                design->Add(pSource->GetItem((d * kPerDesign + i) % pSource->GetCount())->Clone());
            designs.push_back(design);
        }
        // Five cells to a row and room for every row, so that each thumbnail is drawn.
        grid.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 5 * 64, 64 * (kDesigns / 5)), frame, 1);
        grid.SetCellSize(64);
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_GalleryGridFill(benchmark::State& state)
{
    Setup& setup = Shared();
    for (auto _ : state) {
        setup.grid.RemoveAll();
        for (const auto& design : setup.designs)
            setup.grid.AddCell(new CGalleryGridCell(design.Get()));
        setup.grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // Every cell drawn: a thumbnail each.
    int drawn = 0;
    for (int i = 0; i < setup.grid.GetCount(); ++i)
        if (static_cast<const CGalleryGridCell*>(setup.grid.GetCell(i))->GetThumbnail() != nullptr)
            ++drawn;
    state.counters["thumbnails"] = drawn;
    state.SetLabel("100 designs of 10 curves, 64-pixel thumbnails");
}
BENCHMARK(BM_GalleryGridFill)->Unit(benchmark::kMillisecond);

} // namespace

