// Opening a DXF drawing of 100,000 entities (lines, circles and closed
// polylines, written by ezdxf): read and built into a new document by the
// CAD importer, beside ezdxf reading the same file into its own document
// (its read time as it measures it, without the interpreter's start).
#include "importexport/import/CADImporter.h"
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
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Times opening one DXF file in two ways and reports both under the same work text, so that they
// can be compared. A script writes the file the first time either benchmark asks for the shared
// drawing, and both then read that file. Our side is timed from outside with a steady clock, while
// the ezdxf side times itself inside Python and prints the result. Both hand their seconds to the
// library as manual time.
constexpr int kEntities = 100000;
const char* const kWork = "open a 100,000-entity DXF drawing";

struct SharedDrawing {
    TestSupport::TempFolder folder;
    std::string path;
    std::string bytes;
    bool made { false };

    SharedDrawing()
    {
        path = folder.Native("many.dxf");
        made = TestSupport::RunProgram({ "/usr/bin/python3", VN_CAD_SCRIPT, "many", path, std::to_string(kEntities) }) == 0;
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
};

SharedDrawing& Shared()
{
    // Built on the first call and kept until the program ends, so the slow Python run that writes
    // the file happens once and outside any timed section.
    static SharedDrawing drawing;
    return drawing;
}

void BM_CadImportOurs(benchmark::State& state)
{
    SharedDrawing& drawing = Shared();
    if (!drawing.made) {
        state.SkipWithError("ezdxf could not write the drawing");
        return;
    }
    vn::bench::Ours(state, kWork);
    int objects = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<CVectrineDoc>();
        doc->SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
        // The clock starts once the empty document exists, so creating it is not counted.
        const auto start = std::chrono::steady_clock::now();
        {
            // The inner block ends before the second clock reading, so destroying the importer
            // counts as part of opening the drawing.
            CCADImporter importer;
            if (!importer.Load(nullptr, VnFromNativePath(drawing.path).c_str())) {
                state.SkipWithError("the drawing did not load");
                return;
            }
            importer.ApplyTo(doc.get());
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Reset in each pass, so the counter shows the objects of one document and not a sum over
        // three passes.
        objects = 0;
        for (int i = 0; i < doc->GetSpread(0)->GetLayerCount(); ++i)
            objects += doc->GetSpread(0)->GetLayer(i)->GetCount();
    }
    state.counters["objects"] = objects;
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_CadImportOurs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_CadImportEzdxf(benchmark::State& state)
{
    SharedDrawing& drawing = Shared();
    if (!drawing.made) {
        state.SkipWithError("ezdxf could not write the drawing");
        return;
    }
    vn::bench::Anchor(state, kWork, "ezdxf readfile");
    const std::string script = "import sys, time, ezdxf\n"
                               "t = time.perf_counter()\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "n = len(doc.modelspace())\n"
                               "print(time.perf_counter() - t, n)\n";
    for (auto _ : state) {
        std::string output;
        if (TestSupport::RunProgram({ "/usr/bin/python3", "-c", script, drawing.path }, &output) != 0) {
            state.SkipWithError("ezdxf could not read the drawing");
            return;
        }
        // The script prints its seconds first and the entity count after a space. Conversion stops
        // at that space, so "1.25 100000" gives 1.25.
        state.SetIterationTime(std::stod(output));
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_CadImportEzdxf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
