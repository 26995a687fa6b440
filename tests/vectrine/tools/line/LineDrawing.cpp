// Reads a saved drawing back for the desktop suite's curve flow
// (tests/desktop/flows_curves.py):
//   line_drawing dump FILE   one line per object: spread, class, sub-curves,
//                            nodes of the first, closed (0/1), bounds
#include "../../model/DrawingProgram.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/PolyCurveDo.h"

#include <cstdio>
#include <cstring>

namespace {

// Gives main its exit code: 1 when the document won't open, 0 once the walk is done. A drawing
// without objects prints nothing and still succeeds.
int Dump(const CString& path)
{
    CVectrineDoc doc;
    if (!doc.OnOpenDocument(path))
        return 1;
    for (int s = 0; s < doc.GetSpreadCount(); ++s) {
        const CSpread* pSpread = doc.GetSpread(s);
        for (int l = 0; l < pSpread->GetLayerCount(); ++l) {
            const CLayer& layer = *pSpread->GetLayer(l);
            for (int i = 0; i < layer.GetCount(); ++i) {
                CBaseDo* pObject = layer.GetItem(i);
                const CRect bounds = pObject->GetBoundsRect(0);
                // Objects other than poly-curves keep these zeros, as does a poly-curve without
                // sub-curves, so each line has the same nine columns.
                int curves = 0, nodes = 0, closed = 0;
                if (auto* pLine = dynamic_cast<CPolyCurveDo*>(pObject)) {
                    const Q2DPolyCurve* pCurves = pLine->GetEditCurves();
                    curves = static_cast<int>(pCurves->GetSize());
                    if (curves > 0) {
                        nodes = static_cast<int>(pCurves->GetAt(0)->GetOnCurveCount());
                        closed = pCurves->GetAt(0)->IsClosed() ? 1 : 0;
                    }
                }
                // An open two-node line on the first spread prints 0, its class name, 1 2 0, then
                // left, top, right and bottom. The layer is not printed, and the casts match the
                // bounds to %ld.
                std::printf("%d %s %d %d %d %ld %ld %ld %ld\n", s, pObject->GetRuntimeClass()->m_lpszClassName, curves,
                            nodes, closed, static_cast<long>(bounds.left), static_cast<long>(bounds.top),
                            static_cast<long>(bounds.right), static_cast<long>(bounds.bottom));
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong call exits with 2, apart from the 1 of a failed start or load.
    if (argc != 3 || std::strcmp(argv[1], "dump") != 0) {
        std::fprintf(stderr, "usage: %s dump FILE\n", argv[0]);
        return 2;
    }
    // Held in a named variable so that it outlives the document Dump opens and destroys.
    const DrawingProgram::CScope scope;
    if (!scope.IsReady())
        return 1;
    return Dump(CString(argv[2]));
}
