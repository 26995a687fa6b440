// The colour count the print sheet makes for its separations page: every
// sheet of a ten-page drawing (400 rectangles a page in eight colours, on
// letter pages) drawn at one pixel per 1000 units through the counting draw
// mode, as the sheet asks for it once.
#include "dialogs/files/VnColourCounter.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/settings/RegistryKey.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnUiGdi/Imposition.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// Builds a drawing and its imposition once, then times only the colour count over it. The program
// has its own main because the settings must exist before a document is made and be freed after
// the last benchmark. The benchmark is registered at start-up but runs only from
// RunSpecifiedBenchmarks, when the settings are ready.
constexpr int kPages = 10, kObjectsPerPage = 400, kColours = 8;

std::unique_ptr<CVectrineDoc> MakeDocument()
{
    auto doc = std::make_unique<CVectrineDoc>();
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(612000, 792000));
    doc->SetDocModel(model);
    doc->InsertPages(1, kPages - 1);
    for (int page = 0; page < kPages; ++page) {
        const CRect r = doc->GetDocModel().GetPageRect(page);
        CSpread* spread = doc->GetSpread(doc->GetDocModel().GetSpreadIdForPageId(page));
        for (int i = 0; i < kObjectsPerPage; ++i) {
            // Twenty columns by twenty rows, offset by the page's own corner. The last rectangle
            // ends at 576000 by 744000, inside the 612000 by 792000 page, and the gaps of 4000 and
            // 6000 keep rectangles from overlapping.
            const int x = r.left + (i % 20) * 28000 + 20000, y = r.top + (i / 20) * 36000 + 30000;
            Q2DCurve curve;
            curve.AddRect(CRect(x, y, x + 24000, y + 30000));
            Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
            // Each page has all eight colours, 50 rectangles apiece; the page number only shifts
            // which comes first.
            const int c = (i + page) % kColours;
            // Red alone tells the eight apart, running from 0 to 210 in steps of 30. The modulo
            // keeps blue in a byte: c = 4 gives 280, so 24.
            object->SetFill(QuarnGDI::CFillSolid(RGB(30 * c, 255 - 30 * c, (70 * c) % 256)), false, true);
            spread->AddObject(object.Get());
        }
    }
    return doc;
}

void CountTenPages(benchmark::State& state)
{
    const std::unique_ptr<CVectrineDoc> doc = MakeDocument();
    QuarnUiGdi::CImposition imposition(doc->GetDocModel(), doc->GetPrintInfo(), nullptr);
    imposition.Impose(1);
    CVnColourCounter counter(*doc);
    int found = 0;
    for (auto _ : state)
        found = counter.Count(imposition, false);
    // The result of the last pass.
    state.counters["colours"] = found;
    state.counters["sheets"] = imposition.GetSheetCount();
}

} // namespace

BENCHMARK(CountTenPages)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char home[] = "/tmp/vn-colourcount-XXXXXX";
    const std::string folder = mkdtemp(home);
    // Set before the registry and user-file calls, so that paths taken from these variables lie in
    // the temporary folder, which is removed at the end.
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
    QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
    InitRegistryKeys(L"Vectrine", L"8.0");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeRegistryKeys();
    std::filesystem::remove_all(folder);
    return 0;
}
