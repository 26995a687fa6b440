// Writes the drawing the pointer flow of the desktop suite works on, or
// lists what a saved drawing holds so the flow can check it:
//   pointer_drawing write FILE   two spreads; on the first a filled, a
//                                 stroked and a grouped object on its first
//                                 layer, a locked layer and a hidden layer
//   pointer_drawing dump FILE    one line per object: spread, layer, colour
//                                 of its fill (hex RGB) and its bounds
//   pointer_drawing layers FILE  one line per layer: spread, layer, name
#include "../model/DrawingProgram.h"

#include "../model/objects/ObjectsTestSupport.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/FilledDo.h"

#include <QuarnGDI/colour/Colour.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

Kernel::CPtr<CPolyCurveDo> Box(const CRect& rect, COLORREF fill, double line = 0)
{
    auto object = ObjectsTest::MakeRect(rect, line, true);
    object->SetFill(QuarnGDI::CFillSolid(fill), false, true);
    return object;
}

int Write(const CString& path)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(8 * 72000, 6 * 72000));
    doc.SetDocModel(model);
    doc.InsertPages(1, 1);
    CSpread* first = doc.GetSpread(0);
    const CRect page = first->GetPageRect(0);
    const auto at = [&](int x, int y, int w, int h) {
        return CRect(page.left + x * 7200, page.top + y * 7200, page.left + (x + w) * 7200, page.top + (y + h) * 7200);
    };
    // The first layer: what the pointer works on.
    first->AddObject(Box(at(5, 5, 10, 8), RGB(200, 40, 40)).Get());          // red: click, move, resize
    first->AddObject(Box(at(25, 5, 8, 8), RGB(40, 160, 40)).Get());          // green: Shift-click
    first->AddObject(Box(at(5, 25, 8, 6), RGB(40, 40, 200), 1440).Get());    // blue, stroked: marquee
    first->AddObject(Box(at(18, 25, 6, 6), RGB(200, 40, 200), 2880).Get());  // magenta, stroked: marquee
    first->AddObject(ObjectsTest::MakeGroup({ Box(at(40, 5, 6, 6), RGB(40, 180, 180)).Get(),
                                              Box(at(48, 10, 6, 6), RGB(230, 140, 30)).Get() })
                         .Get()); // cyan and orange, grouped
    // A locked layer on top and a hidden one: neither gives the pointer anything.
    auto* pLocked = new CLayer(CString(L"Locked"));
    first->AddLayer(pLocked);
    pLocked->SetFlags(pLocked->GetFlags() | 0x1);
    first->AddObject(Box(at(40, 25, 10, 6), RGB(150, 150, 150)).Get(), pLocked); // grey
    auto* pHidden = new CLayer(CString(L"Hidden"));
    first->AddLayer(pHidden);
    pHidden->SetFlags(pHidden->GetFlags() & ~0x4);
    first->AddObject(Box(at(5, 40, 10, 10), RGB(250, 220, 0)).Get(), pHidden); // yellow, never shown
    first->SetCurrentLayer(0);
    // The second spread, for Go to page: one object.
    CSpread* second = doc.GetSpread(1);
    const CRect page2 = second->GetPageRect(0);
    second->AddObject(Box(CRect(page2.left + 72000, page2.top + 72000, page2.left + 216000, page2.top + 144000),
                          RGB(120, 60, 20)).Get());
    return doc.OnSaveDocument(path) ? 0 : 1;
}

void DumpList(int spread, int layer, const CLayer& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        CBaseDo* pObject = list.GetItem(i);
        const CRect bounds = pObject->GetBoundsRect(1);
        COLORREF colour = 0xFFFFFFFF;
        if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject))
            if (auto* pSolid = dynamic_cast<const QuarnGDI::CFillSolid*>(&pFilled->GetFill(false, false)))
                if (pSolid->GetColour() != nullptr)
                    colour = pSolid->GetColour()->GetRGB();
        std::printf("%d %d %s %06X %ld %ld %ld %ld\n", spread, layer, pObject->GetRuntimeClass()->m_lpszClassName,
                    static_cast<unsigned>(colour == 0xFFFFFFFF ? 0xFFFFFF : (GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour))),
                    static_cast<long>(bounds.left), static_cast<long>(bounds.top), static_cast<long>(bounds.right),
                    static_cast<long>(bounds.bottom));
    }
}

int Dump(const CString& path)
{
    CVectrineDoc doc;
    if (!doc.OnOpenDocument(path))
        return 1;
    for (int s = 0; s < doc.GetSpreadCount(); ++s) {
        const CSpread* pSpread = doc.GetSpread(s);
        for (int l = 0; l < pSpread->GetLayerCount(); ++l)
            DumpList(s, l, *pSpread->GetLayer(l));
    }
    return 0;
}

int Layers(const CString& path)
{
    CVectrineDoc doc;
    if (!doc.OnOpenDocument(path))
        return 1;
    for (int s = 0; s < doc.GetSpreadCount(); ++s) {
        const CSpread* pSpread = doc.GetSpread(s);
        for (int l = 0; l < pSpread->GetLayerCount(); ++l)
            std::printf("%d %d %s\n", s, l, CStringA(pSpread->GetLayer(l)->GetName()).GetString());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // "layers" reads the file as "dump" does.
    if (argc == 3 && std::strcmp(argv[1], "layers") == 0) {
        static char dump[] = "dump";
        argv[1] = dump;
        return DrawingProgram::WriteOrDump(argc, argv, &Write, &Layers);
    }
    return DrawingProgram::WriteOrDump(argc, argv, &Write, &Dump);
}
