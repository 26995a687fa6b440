// The view snapper's cost per mouse move: a spread of four facing pages, 400
// guides on the spread and 100 on each page in each direction, margins,
// and the grid on; a point snapped (SnapPosition) and a rectangle's edge
// snapped (SnapRectEdge) at points spread over the pages.
#include "model/document/Guides.h"
#include "model/document/Page.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/settings/Preferences.h"
#include "model/settings/RegistryKey.h"
#include "view/VectrineView.h"
#include "dialogs/controls/canvas/ViewSnapper.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <afxpriv.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Builds one document with its frame and view, then times the view's snapper against it. Shared
// creates the Setup on first use, ahead of the timed loops, and both benchmarks use that same
// instance. Its constructor depends on order: environment, registry, preferences, document, and
// last the window and zoom. Each benchmark cycles through the prepared points and snaps a fresh
// copy every time.
constexpr int kWidth = 1600, kHeight = 1200;

struct Setup {
    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };
    std::vector<CPoint> points;

    Setup()
    {
        // The final 0 keeps a platform the caller has already chosen.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Must be a writable array, because mkdtemp replaces the X's in place.
        char home[] = "/tmp/vn-snapbench-XXXXXX";
        const std::string folder = mkdtemp(home);
        // Redirected before the registry and user file are initialised, so paths taken from these
        // variables lead to the temporary folder and not to the user's own settings.
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");
        CViewPrefs& preferences = CPreferences::View();
        preferences.SetSnapping(TRUE);
        preferences.SetSnapGrid(TRUE);
        preferences.SetSnapGuides(TRUE);
        preferences.SetShowGuides(TRUE);

        doc = std::make_unique<CVectrineDoc>();
        // MFC would otherwise delete the document when its last view closes, and the unique_ptr
        // would delete it again.
        doc->m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        // At 72000 units to the inch this is 8.5 x 11 inches, and the margins of 36000 below are
        // half an inch.
        model.SetDocSheetSize(CSize(612000, 792000));
        model.SetIsOptionalFacingPages(true);
        doc->SetDocModel(model);
        doc->InsertPages(1, 3);
        CSpread* spread = doc->GetSpread(0);
        const CRect bounds = spread->GetBounds();
        // A fixed seed gives the same guides and points on each run with the same standard
        // library, so timings can be compared.
        std::mt19937 random(11);
        std::uniform_int_distribution<int> x(bounds.left, bounds.right), y(bounds.top, bounds.bottom);
        for (int i = 0; i < 400; ++i) {
            spread->GetVerticalGuides().Add(x(random));
            spread->GetHorizontalGuides().Add(y(random));
        }
        for (int p = 0; p < spread->GetPageCount(); ++p) {
            CPage* page = spread->GetPage(p);
            page->SetMargins(CRect(36000, 36000, 36000, 36000));
            // Page guides are drawn from the page's own rectangle. Four pages bring the total to
            // 400 + 4 x 100 = 800 in each direction.
            const CRect rect = page->GetRect();
            std::uniform_int_distribution<int> px(rect.left, rect.right), py(rect.top, rect.bottom);
            for (int i = 0; i < 100; ++i) {
                page->GetVerticalGuides().Add(px(random));
                page->GetHorizontalGuides().Add(py(random));
            }
        }
        // The count must stay a power of two, since the benchmarks wrap their index with & 1023.
        for (int i = 0; i < 1024; ++i)
            points.emplace_back(x(random), y(random));

        frame = new CFrameWnd;
        frame->Create(nullptr, L"Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 60, kHeight + 80));
        view = static_cast<CVectrineView*>(RUNTIME_CLASS(CVectrineView)->CreateObject());
        CCreateContext context;
        // The view attaches itself to this document while it is being created.
        context.m_pCurrentDoc = doc.get();
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), frame, AFX_IDW_PANE_FIRST,
                     &context);
        // Sent by hand because no document template or frame start-up does it here; the zoom
        // follows so that its scale is the one measured.
        view->SendMessage(WM_INITIALUPDATE);
        view->ZoomToSpread(0);
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_SnapPosition(benchmark::State& state)
{
    Setup& s = Shared();
    CViewSnapper& snapper = *s.view->GetSnapper();
    size_t i = 0;
    for (auto _ : state) {
        // A copy, so that snapping cannot alter the shared points for later passes.
        CPoint point = s.points[i++ & 1023];
        snapper.SnapPosition(point, 0, 0);
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_SnapPosition)->Unit(benchmark::kMicrosecond);

void BM_SnapRectEdge(benchmark::State& state)
{
    Setup& s = Shared();
    CViewSnapper& snapper = *s.view->GetSnapper();
    size_t i = 0;
    for (auto _ : state) {
        const CPoint& at = s.points[i++ & 1023];
        CRect rect(at, CSize(72000, 36000));
        // i has already advanced, so point 0 gets edge 1 and point 3 gets edge 0. As 1024 is a
        // multiple of 4, a point meets the same edge on every round.
        snapper.SnapRectEdge(rect, 0, static_cast<int>(i & 3));
        benchmark::DoNotOptimize(rect);
    }
}
BENCHMARK(BM_SnapRectEdge)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
