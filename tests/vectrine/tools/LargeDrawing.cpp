// Writes the large drawing the desktop suite's scale flow opens:
//   large_drawing write FILE [COUNT]   COUNT objects (100,000 unless given)
//                                      on a letter page: a red box at the
//                                      top left and a green one at the bottom
//                                      right, and between them a grid of
//                                      small rectangles, curves and groups of
//                                      two in shades of blue
#include "../model/DrawingProgram.h"

#include "../model/objects/ObjectsTestSupport.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Callers pass Get() of the returned pointer straight to AddObject or MakeGroup. The temporary
// holds the object until that whole statement ends, so the raw pointer stays good for the length
// of the call.
Kernel::CPtr<CPolyCurveDo> Filled(const Q2DCurve& curve, COLORREF fill)
{
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    object->SetFill(QuarnGDI::CFillSolid(fill), false, true);
    return object;
}

Q2DCurve Rect(int x, int y, int w, int h)
{
    Q2DCurve curve;
    curve.AddRect(CRect(x, y, x + w, y + h));
    return curve;
}

// The outline starts halfway down the left side, arches to the right side with the box's two top
// corners as control points, then runs straight to the bottom centre and closes. The arch peaks at
// about y + h / 8, so it stays inside the box.
Q2DCurve Blob(int x, int y, int w, int h)
{
    Q2DCurve curve;
    curve.StartCurve(CPoint(x, y + h / 2));
    curve.AddCubic(CPoint(x, y), CPoint(x + w, y), CPoint(x + w, y + h / 2));
    curve.AddLine(CPoint(x + w / 2, y + h));
    curve.AddClose();
    return curve;
}

int Write(const CString& path, int count)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(8 * 72000, 6 * 72000));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);
    const CRect page = spread->GetPageRect(0);
    // The markers: half an inch square, inside the page's corners.
    const int marker = 36000, inset = 36000;
    spread->AddObject(Filled(Rect(page.left + inset, page.top + inset, marker, marker), RGB(200, 40, 40)).Get());
    const CRect grid(page.left + inset + marker + 7200, page.top + inset, page.right - inset, page.bottom - inset - marker - 7200);
    // At least one cell keeps columns and rows from being zero in the divisions below.
    const int cells = std::max(1, count - 2);
    // Columns over rows follows the grid's width over height, so cells come out nearly square. For
    // 99,998 cells on a 460800 by 316800 grid this gives 382 columns, 262 rows and pitches of 1206
    // and 1209. The product is taken as a double because it would overflow an int.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(cells) * grid.Width() / grid.Height()))));
    const int rows = (cells + columns - 1) / columns;
    const int pitchX = std::max(2, grid.Width() / columns), pitchY = std::max(2, grid.Height() / rows);
    const int w = std::max(1, pitchX * 3 / 4), h = std::max(1, pitchY * 3 / 4);
    for (int i = 0; i < cells; ++i) {
        const int x = grid.left + (i % columns) * pitchX, y = grid.top + (i / columns) * pitchY;
        const COLORREF blue = RGB(40 + (i % 5) * 20, 60 + (i % 7) * 15, 200);
        // Of five cells in a row, two are curves, two are rectangles and one is a group, which
        // counts as one object.
        switch (i % 5) {
        case 0:
        case 3:
            spread->AddObject(Filled(Blob(x, y, w, h), blue).Get());
            break;
        case 4:
            // The second member takes w - w / 2, so an odd width leaves no gap: 905 splits into
            // 452 and 453.
            spread->AddObject(ObjectsTest::MakeGroup({ Filled(Rect(x, y, w / 2, h), blue).Get(),
                                                       Filled(Rect(x + w / 2, y, w - w / 2, h / 2), blue).Get() })
                                  .Get());
            break;
        default:
            spread->AddObject(Filled(Rect(x, y, w, h), blue).Get());
            break;
        }
    }
    spread->AddObject(
        Filled(Rect(page.right - inset - marker, page.bottom - inset - marker, marker, marker), RGB(40, 160, 40)).Get());
    return doc.OnSaveDocument(path) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || std::strcmp(argv[1], "write") != 0) {
        std::fprintf(stderr, "usage: %s write FILE [COUNT]\n", argv[0]);
        return 2;
    }
    const DrawingProgram::CScope scope;
    if (!scope.IsReady())
        return 1;
    // Text that is no number reads as 0 and is raised to 2.
    const int count = argc == 4 ? std::max(2, std::atoi(argv[3])) : 100000;
    return Write(CString(argv[2]), count);
}
