// The studio's thirteen panes refreshed after a selection change in a drawing
// of 10,000 filled and stroked curves (some grouped): the change bracketed as
// the tools bracket it (begin and end of a change), each pane told, then the
// panes in front painted with their controls. Once with one object selected
// in turn (plain curves and groups alternate), once with all of them. No
// other program refreshes these panes, so this stands alone.
#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "studio/frame/StudioManager.h"

#include <BlobDrawing.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 10000;
constexpr int kWidth = 1000, kHeight = 700;

struct Setup : vn::bench::BlobDrawing {
    std::unique_ptr<CStudioManager> studio;
    CBaseDoVector everything;

    Setup() : BlobDrawing("/tmp/vn-panesbench-XXXXXX", kObjects, kWidth, kHeight)
    {
        // Room for the studio's column beside the view.
        frame->MoveWindow(0, 0, kWidth + 320, kHeight + 80);
        studio = std::make_unique<CStudioManager>(frame);
        studio->CreatePanes();
        studio->SetActiveView(doc.get(), view);
        CRect rest;
        frame->GetClientRect(&rest);
        studio->RecalcLayout(rest);
        CLayer* pLayer = doc->GetSpread(0)->GetLayer(0);
        for (int i = 0; i < pLayer->GetCount(); ++i)
            everything.emplace_back(pLayer->GetItem(i));
        Paint();
    }

    ~Setup()
    {
        studio->SetActiveView(nullptr, nullptr);
        studio.reset();
    }

    void Paint() const
    {
        for (int i = 0; i < studio->GetPaneCount(); ++i)
            if (VNDockPane* pPane = studio->GetPane(i); pPane && pPane->IsWindowVisible())
                pPane->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }

    void Select(const CBaseDoVector& objects) const
    {
        studio->OnDocumentUpdate(view, DocHint::BeginChange, nullptr);
        view->SetSelection(objects, 0, true);
        studio->OnDocumentUpdate(view, DocHint::EndChange, nullptr);
        Paint();
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

// Thirteen panes, those in front of the four sheds shown, or the work is not this.
bool Ready(benchmark::State& state, const Setup& s)
{
    int made = 0, shown = 0;
    for (int i = 0; i < s.studio->GetPaneCount(); ++i)
        if (VNDockPane* pPane = s.studio->GetPane(i)) {
            ++made;
            shown += pPane->IsWindowVisible() ? 1 : 0;
        }
    if (made == StudioPaneCount && shown >= 3)
        return true;
    state.SkipWithError("the studio did not make and show its panes");
    return false;
}

void BM_PanesAfterSelectingOneObject(benchmark::State& state)
{
    Setup& s = Shared();
    if (!Ready(state, s))
        return;
    size_t next = 0;
    for (auto _ : state) {
        // A step that is not a multiple of ten meets plain curves and groups.
        next = (next + 97) % s.everything.size();
        s.Select({ s.everything[next] });
    }
    state.SetLabel("13 panes, 1 of 10,000 objects selected in turn");
}
BENCHMARK(BM_PanesAfterSelectingOneObject)->Unit(benchmark::kMillisecond);

void BM_PanesAfterSelectingEverything(benchmark::State& state)
{
    Setup& s = Shared();
    if (!Ready(state, s))
        return;
    const CBaseDoVector none;
    for (auto _ : state) {
        state.PauseTiming();
        s.Select(none);
        state.ResumeTiming();
        s.Select(s.everything);
    }
    state.SetLabel("13 panes, all 10,000 objects selected");
}
BENCHMARK(BM_PanesAfterSelectingEverything)->Unit(benchmark::kMillisecond);

} // namespace
