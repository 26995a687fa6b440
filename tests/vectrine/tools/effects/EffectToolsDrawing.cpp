// Writes the drawing the effect-tools flow of the desktop suite opens, or
// lists what a saved drawing holds so the flow can compare its saves:
//   effect_tools_drawing write FILE   two rectangles (red, blue), an
//                                      ellipse (green) and a text (purple)
//   effect_tools_drawing dump FILE    one line per object: its class and a
//                                      checksum of its record
#include "../../model/DrawingProgram.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/text/ArtTextDo.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <cstdio>

namespace {

int Write(const CString& path)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(8 * 72000, 6 * 72000));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);
    const CRect page = spread->GetPageRect(0);
    const auto at = [&](double x, double y, double w, double h) {
        return CRect(page.left + int(x * 72000), page.top + int(y * 72000), page.left + int((x + w) * 72000),
                     page.top + int((y + h) * 72000));
    };
    const auto shape = [&](int kind, const CRect& rect, COLORREF colour) {
        Kernel::CPtr<CQShapeDo> object = new CQShapeDo;
        object->SetKind(kind);
        object->SetBounds(rect);
        object->SetFill(QuarnGDI::CFillSolid(colour), false, true);
        spread->AddObject(object.Get());
    };
    shape(0, at(0.6, 0.8, 1.6, 1.2), RGB(220, 40, 40));
    shape(0, at(4.6, 3.6, 1.6, 1.2), RGB(40, 60, 220));
    shape(1, at(4.4, 0.6, 2.0, 1.4), RGB(40, 170, 60));
    Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
    text->SetDocumentRoot(&doc.GetStoryRoot());
    text->SetText(L"Format");
    text->SetFill(QuarnGDI::CFillSolid(RGB(150, 40, 170)), true, false);
    text->SetBounds(at(0.6, 3.8, 2.6, 1.0));
    spread->AddObject(text.Get());
    return doc.OnSaveDocument(path) ? 0 : 1;
}

// FNV-1a of the object's record.
unsigned RecordSum(CBaseDo* pObject)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        Persist::CPtrMapsSession maps(ar);
        ar.WriteObject(pObject);
        ar.Close();
    }
    const ULONGLONG size = mem.GetLength();
    BYTE* pBytes = mem.Detach();
    unsigned sum = 2166136261u;
    for (ULONGLONG i = 0; i < size; ++i)
        sum = (sum ^ pBytes[i]) * 16777619u;
    free(pBytes);
    return sum;
}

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
                std::printf("%s record=%08X\n", pObject->GetRuntimeClass()->m_lpszClassName, RecordSum(pObject));
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return DrawingProgram::WriteOrDump(argc, argv, &Write, &Dump);
}
