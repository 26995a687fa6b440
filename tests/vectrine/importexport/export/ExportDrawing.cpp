// Writes the drawings the desktop suite's export flow opens
// (tests/desktop/flows_export.py):
//   export_drawing web FILE        a drawing of coloured shapes with two image
//                                  slices (one with an Over state on a rollover
//                                  layer) and a hotspot
//   export_drawing animation FILE  an animation of three frames
#include "../../model/DrawingProgram.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/ImageMapDo.h"
#include "model/objects/ImageSliceDo.h"
#include "model/objects/quickshapes/QShapeDo.h"

#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <cstdio>
#include <cstring>

namespace {

// Each run builds one document in memory, draws on its first spread and saves it to the path given
// on the command line. main checks the arguments and sets up the program scope before either
// writer creates a document. Both writers apply a document model with the sheet size first, then
// read the page rectangle and place everything relative to it, sharing Shape for the filled
// figures. The result of the save becomes the exit code.
constexpr int kInch = 72000;

void Shape(CSpread* spread, CLayer* layer, int kind, const CRect& bounds, COLORREF colour)
{
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(kind);
    shape->SetBounds(bounds);
    shape->SetFill(QuarnGDI::CFillSolid(colour), false, true);
    spread->AddObject(shape.Get(), layer);
}

int WriteWeb(const CString& path)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(4 * kInch, 3 * kInch));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);
    const CRect page = spread->GetPageRect(0);
    // Takes inches from the page's top left corner. at(0.3, 0.3, 1.6, 1.2) spans 21600 to 136800
    // across and 21600 to 108000 down, added to the page's own origin.
    const auto at = [&](double x, double y, double w, double h) {
        return CRect(page.left + int(x * kInch), page.top + int(y * kInch), page.left + int((x + w) * kInch),
                     page.top + int((y + h) * kInch));
    };
    CLayer* normal = spread->GetCurrentLayer();
    Shape(spread, normal, 0, at(0.0, 0.0, 4.0, 3.0), RGB(250, 240, 200));
    Shape(spread, normal, 1, at(0.3, 0.3, 1.6, 1.2), RGB(220, 40, 40));
    Shape(spread, normal, 0, at(2.2, 0.4, 1.5, 1.0), RGB(40, 90, 210));
    Shape(spread, normal, 5, at(1.2, 1.6, 1.4, 1.2), RGB(40, 170, 60));
    // The Over state of the first button: the same place in orange.
    CLayer* over = spread->GetLayer(spread->AddRolloverLayer(CSpread::RolloverOver));
    Shape(spread, over, 1, at(0.3, 0.3, 1.6, 1.2), RGB(250, 150, 20));
    // The slice leaves a tenth of an inch around the first button, so the normal and Over shapes,
    // which share one rectangle, both lie inside it.
    Kernel::CPtr<CImageSliceDo> button = new CImageSliceDo(at(0.2, 0.2, 1.8, 1.4));
    button->SetRolloverStates(CImageSliceDo::StateOver);
    button->SetURL(L"https://example.org/first");
    spread->AddObject(button.Get(), spread->GetWebLayer());
    Kernel::CPtr<CImageSliceDo> second = new CImageSliceDo(at(2.1, 0.3, 1.7, 1.2));
    second->SetURL(L"https://example.org/second");
    spread->AddObject(second.Get(), spread->GetWebLayer());
    Q2DCurve outline;
    // The hotspot is the full bounding rectangle of the green shape, not its outline.
    outline.AddRect(at(1.2, 1.6, 1.4, 1.2));
    Kernel::CPtr<CImageMapDo> hotspot = new CImageMapDo(outline);
    hotspot->SetURL(L"https://example.org/star");
    spread->AddObject(hotspot.Get(), spread->GetWebLayer());
    // Drawn on, the normal state shows and the Over state waits for the web page.
    spread->SetCurrentLayer(spread->IndexOfLayer(normal));
    for (CLayer* layer : { normal, over }) {
        layer->SetFlag(CLayer::FlagVisible, layer == normal);
        layer->SetFlag(CLayer::FlagPrintable, layer == normal);
    }
    return doc.OnSaveDocument(path) ? 0 : 1;
}

int WriteAnimation(const CString& path)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeAnimation);
    model.SetDocSheetSize(CSize(3 * kInch, 2 * kInch));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);
    const CRect page = spread->GetPageRect(0);
    const COLORREF colours[] = { RGB(220, 40, 40), RGB(40, 170, 60), RGB(40, 90, 210) };
    // Counts frames rather than layers, so it adds only as many as the new document lacks.
    while (spread->GetFrameCount() < 3)
        spread->AddLayer(new CLayer(L"Frame"));
    for (int frame = 0; frame < 3; ++frame) {
        // A frame's number need not be its layer's index, so it is looked up.
        CLayer* layer = spread->GetLayer(spread->GetLayerIndexOfFrame(frame));
        CString name;
        name.Format(L"Frame %d", frame + 1);
        layer->SetName(name);
        // Left edges fall 18000, 72000 and 126000 units into the page. Each shape is 72000 wide,
        // so neighbours overlap by a quarter inch and the last ends at 198000, inside the 216000
        // wide sheet.
        const int left = page.left + kInch / 4 + frame * (kInch * 3 / 4);
        Shape(spread, layer, 1, CRect(left, page.top + kInch / 2, left + kInch, page.top + kInch * 3 / 2), colours[frame]);
    }
    return doc.OnSaveDocument(path) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // argc is tested first, so argv[1] is not read when it is missing.
    const bool web = argc == 3 && std::strcmp(argv[1], "web") == 0;
    const bool animation = argc == 3 && std::strcmp(argv[1], "animation") == 0;
    if (!web && !animation) {
        std::fprintf(stderr, "usage: %s web|animation FILE\n", argv[0]);
        return 2;
    }
    // Declared here so that it outlives the document, which is local to the writer called below.
    const DrawingProgram::CScope scope;
    if (!scope.IsReady())
        return 1;
    return web ? WriteWeb(CString(argv[2])) : WriteAnimation(CString(argv[2]));
}
