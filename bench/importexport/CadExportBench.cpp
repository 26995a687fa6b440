// Writing a drawing of 10,000 rectangles as DXF: the CAD exporter rendering
// the page layer by layer and writing its polylines, beside ezdxf making the
// same 10,000 closed polylines in a release 12 document and saving it (its
// time as it measures it, without the interpreter's start).
#include "importexport/export/CADExporter.h"
#include "importexport/export/ExportInfo.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"

#include <BenchPairs.h>
#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>
#include <benchmark/benchmark.h>
#include <vnpath.h>

#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The ezdxf script spells out its own 10000 and its 100 columns, so a change here must be made
// there too.
constexpr int kObjects = 10000;
const char* const kWork = "write a 10,000-rectangle drawing as DXF";

// Builds the drawing once, untimed, then times making an exporter and saving. Every iteration
// writes the same path, so the file read back afterwards is the last one written.
void BM_CadExportOurs(benchmark::State& state)
{
    TestSupport::TempFolder folder;
    auto doc = std::make_unique<CVectrineDoc>();
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(10 * 72000, 10 * 72000));
    doc->SetDocModel(model);
    for (int i = 0; i < kObjects; ++i) {
        Q2DCurve curve;
        // A grid of 100 columns: i = 250 gives x = 350000, y = 14000. The last rectangle ends at
        // 698000, 696000, inside the 720000 sheet, and gaps of 2000 and 4000 keep neighbours
        // apart.
        const int x = (i % 100) * 7000, y = (i / 100) * 7000;
        curve.AddRect(CRect(x, y, x + 5000, y + 3000));
        Kernel::CPtr<CPolyCurveDo> rectangle(new CPolyCurveDo(curve));
        rectangle->SetFill(QuarnGDI::CFillSolid(RGB(40, 90, 200)), false, true);
        doc->GetSpread(0)->AddObject(rectangle.Get());
    }
    const CString path(VnFromNativePath(folder.Native("many.dxf")).c_str());
    // Takes a bare pointer while the unique_ptr keeps ownership, so the document has to outlive
    // the export.
    CExportInfo info(nullptr, QCFileName(path), doc.get());
    // Named before the loop, so a run that returns early on a failed save has its label already.
    vn::bench::Ours(state, kWork);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QuarnCADExport::CCADExporter exporter(QuarnCADExport::FORMAT_DXF);
        if (!exporter.Save(&info)) {
            state.SkipWithError("the drawing was not written");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Every rectangle is a polyline of the file.
    std::ifstream in(folder.Native("many.dxf"));
    int polylines = 0;
    // Only a line that is exactly POLYLINE counts. The total is reported as a counter and does not
    // fail the run when it differs from kObjects.
    for (std::string line; std::getline(in, line);)
        polylines += line == "POLYLINE";
    state.counters["polylines"] = polylines;
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CadExportOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CadExportEzdxf(benchmark::State& state)
{
    TestSupport::TempFolder folder;
    vn::bench::Anchor(state, kWork, "ezdxf");
    // The clock starts after the import, so loading ezdxf is left out as well as the interpreter's
    // start. Coordinates are the same grid divided by 72000, and the elapsed seconds are the only
    // thing printed.
    const std::string script = "import sys, time, ezdxf\n"
                               "t = time.perf_counter()\n"
                               "doc = ezdxf.new('R12')\n"
                               "doc.layers.new('Layer 1', dxfattribs={'color': 1})\n"
                               "msp = doc.modelspace()\n"
                               "for i in range(10000):\n"
                               "    x, y = (i % 100) * 7000 / 72000, (i // 100) * 7000 / 72000\n"
                               "    w, h = 5000 / 72000, 3000 / 72000\n"
                               "    msp.add_polyline2d([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], close=True,\n"
                               "                       dxfattribs={'layer': 'Layer 1'})\n"
                               "doc.saveas(sys.argv[1])\n"
                               "print(time.perf_counter() - t)\n";
    const std::string path = folder.Native("many.dxf");
    for (auto _ : state) {
        std::string output;
        // Under -c Python puts "-c" in argv[0], so the path arrives as the script's argv[1].
        if (TestSupport::RunProgram({ "/usr/bin/python3", "-c", script, path }, &output) != 0) {
            state.SkipWithError("ezdxf could not write the drawing");
            return;
        }
        // The script's own figure is used rather than the time around the process. std::stod
        // throws if the output does not begin with a number.
        state.SetIterationTime(std::stod(output));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_CadExportEzdxf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
