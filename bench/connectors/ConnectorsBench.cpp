// 500 boxes on a spread with 200 automatic connectors between them: the
// graph rebuilt and every automatic connector rerouted, as the view does
// after an edit that touches them.
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorGraph.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/settings/RegistryKey.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Q2DCurve.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Builds one document in a throwaway home folder, then times RerouteAll on it over and over. The
// setup is a function static, so it runs once however often the benchmark is entered, and outside
// the timed loop. It brings up the registry and user-file layers before the document, and adds the
// boxes before the connectors that join them. Later passes reroute the same objects.
constexpr int kBoxes = 500;
constexpr int kConnectors = 200;
constexpr int kColumns = 25;
constexpr int kPitch = 60000;

struct Setup {
    std::unique_ptr<CVectrineDoc> doc;

    Setup()
    {
        // mkdtemp writes the final name into this array, so it must be writable and end in six
        // X's. The variables are set before the registry and user-file calls, so that paths taken
        // from them lie in this folder.
        char home[] = "/tmp/vn-connbench-XXXXXX";
        const std::string folder = mkdtemp(home);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");

        doc = std::make_unique<CVectrineDoc>();
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(kColumns * kPitch, (kBoxes / kColumns) * kPitch));
        doc->SetDocModel(model);
        CSpread* spread = doc->GetSpread(0);
        std::vector<CBaseDo*> boxes;
        for (int i = 0; i < kBoxes; ++i) {
            const int x = (i % kColumns) * kPitch, y = (i / kColumns) * kPitch;
            Q2DCurve curve;
            // Sizes vary up to 32000 by 28000 on a pitch of 60000, so boxes never touch and a gap
            // of at least 28000 stays for routes.
            curve.AddRect(CRect(x, y, x + 20000 + (i % 7) * 2000, y + 20000 + (i % 5) * 2000));
            Kernel::CPtr<CPolyCurveDo> box = new CPolyCurveDo(curve);
            spread->AddObject(box.Get());
            boxes.push_back(box.Get());
        }
        for (int i = 0; i < kConnectors; ++i) {
            Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
            std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(CConnectorRouter::KindGraph, connector.Get()));
            router->SetDocument(doc.get());
            connector->SetRouter(router.get(), false);
            // Pairs a few columns and rows apart, so routes wind and cross.
            connector->Connect(0, boxes[(i * 37) % kBoxes], 0);
            // The end lies 53 boxes after the start: i = 1 joins box 37 to box 90. Past the last
            // box it wraps: i = 13 joins 481 to 34, back up the sheet. No connector joins a box to
            // itself.
            connector->Connect(1, boxes[(i * 37 + 3 + kColumns * 2) % kBoxes], 0);
            spread->AddObject(connector.Get());
        }
    }
};

void BM_RebuildAndRerouteAll(benchmark::State& state)
{
    static Setup setup;
    CConnectorGraph& graph = setup.doc->GetConnectorGraph();
    for (auto _ : state)
        graph.RerouteAll(0, false, false);
    state.counters["connectors"] = kConnectors;
    state.counters["boxes"] = kBoxes;
}
BENCHMARK(BM_RebuildAndRerouteAll)->Unit(benchmark::kMillisecond);

} // namespace
