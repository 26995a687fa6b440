// Writes the drawing the effects flow of the desktop suite opens, or lists
// what a saved drawing holds so the flow can compare two saves:
//   effects_drawing write FILE   a star with a drop shadow, a text with a
//                                 glow and a rectangle with an instant
//                                 3-D effect
//   effects_drawing dump FILE    one line per object: its class, its layer
//                                 effects and 3-D effect, and a checksum of
//                                 its record as the archive writes it
#include "../DrawingProgram.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/effects/DoFX.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/objects/text/ArtTextDo.h"

#include <Kernel/PtrMapsSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>
#include <Raster/OuterGlowEffect.h>

#include <cstdio>
#include <cstring>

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

    // A red star with a soft black drop shadow down and to the right.
    Kernel::CPtr<CQShapeDo> star = new CQShapeDo;
    star->SetKind(5);
    star->SetBounds(at(0.5, 0.5, 2.5, 2.5));
    star->SetFill(QuarnGDI::CFillSolid(RGB(220, 40, 40)), false, true);
    CDoFX starEffects(*star->GetEffectsHolder(), nullptr);
    auto* shadow = static_cast<Raster::CDropShadowEffect*>(starEffects.GetEffect(0));
    shadow->SetEnabled(true);
    shadow->SetOffset(9000, 9000);
    shadow->SetBlur(4500);
    shadow->SetOpacity(160);
    star->SetEffects(&starEffects);
    spread->AddObject(star.Get());

    // A blue text with a yellow glow.
    Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
    text->SetDocumentRoot(&doc.GetStoryRoot());
    text->SetText(L"Glow");
    text->SetFill(QuarnGDI::CFillSolid(RGB(30, 60, 200)), true, false);
    text->SetBounds(at(4.0, 0.8, 3.0, 1.2));
    CDoFX textEffects(*text->GetEffectsHolder(), nullptr);
    auto* glow = static_cast<Raster::COuterGlowEffect*>(textEffects.GetEffect(1));
    glow->SetEnabled(true);
    glow->SetBlur(3000);
    glow->SetOpacity(255);
    text->SetEffects(&textEffects);
    spread->AddObject(text.Get());

    // A green rectangle extruded a third of an inch down and to the right.
    Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
    shape->SetKind(0);
    shape->SetBounds(at(1.0, 3.3, 2.0, 1.5));
    shape->SetFill(QuarnGDI::CFillSolid(RGB(40, 170, 60)), false, true);
    shape->Set3dEffectsEnabled(true);
    Q3dApplet::Parameters parameters;
    parameters.SetDepth(24000);
    parameters.SetDirection(315.0);
    parameters.SetLight(45.0, 35.0);
    shape->Get3dEffects()->SetParameters(parameters);
    shape->InvalidateCaches();
    spread->AddObject(shape.Get());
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
                const CDoFX& fx = *pObject->GetEffectsHolder();
                const CDo3dBaseEffects* p3d = pObject->Get3dEffects();
                std::printf("%s shadow=%d glow=%d 3d=%d depth=%g record=%08X\n",
                            pObject->GetRuntimeClass()->m_lpszClassName, fx.IsEffectEnabled(0) ? 1 : 0,
                            fx.IsEffectEnabled(1) ? 1 : 0, pObject->Has3dEffects() ? 1 : 0,
                            p3d != nullptr ? p3d->GetParameters().GetDepth() : 0.0, RecordSum(pObject));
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
