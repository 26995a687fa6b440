// The first byte picks a reader (ObjectEffectsReaders.h); the rest is read as
// its archive part. Whatever loads is used as the program would: the effects
// drawn round a small object, tweened and scaled; the 3-D effect drawn; the
// presets' previews made again; then stored again.
#include "ObjectEffectsReaders.h"

#include "model/tables/gallery/InstantEffect.h"

#include <Common/Interpolater.h>
#include <Kernel/PtrMapsSession.h>
#include <Q2DLtGeneral.h>
#include <Q2DLtTranslate.h>
#include <Q2DPolyPolyCurve.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Raster/LayerEffects.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void DrawRound(Raster::CLayerEffects& effects)
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> object(new QuarnGDI::CLtBitmap(6, 5, 32));
    Kernel::CPtr<QuarnGDI::CLtBitmap> target(new QuarnGDI::CLtBitmap(12, 10, 32));
    object->SetTransparent(true);
    target->SetTransparent(true);
    object->GetBits()[3] = 255;
    // Sizes as a view of 96 dots an inch would turn them into pixels, but
    // reaching at most 256 pixels: a blur the convolver cuts at its 1000-pixel
    // radius, or a slant that spreads the object over all of it, draws in a
    // fraction of a second in the program yet takes tens of seconds under the
    // sanitizers and coverage, which is no finding. Sets that reach further
    // whatever the scale (sizes that are not numbers, slants) are measured
    // but not drawn.
    const auto widest = [&] {
        const CRect reach = effects.GetOutputRect(CRect(0, 0, 6, 5), nullptr, 1.0);
        return std::max(reach.Width(), reach.Height());
    };
    effects.SetScale(1.0 / 750.0);
    if (const LONG wide = widest(); wide > 256)
        effects.SetScale(256.0 / 750.0 / double(wide));
    if (widest() > 256)
        return;
    effects.Open(object, CRect(-3, -5, 3, 0), CPoint(-3, -5));
    effects.Draw(target, Q2DLtTranslate(-6, -8), 255, 0, false, nullptr);
    effects.Close();
}

void Use(CDoFX& fx)
{
    if (fx.FindLayerEffects() == nullptr)
        return;
    (void)fx.GetOutputRect(CRect(0, 0, 7200, 7200));
    std::unique_ptr<CDoFX> between(fx.Tween(fx, QCInterpolater(0.3)));
    fx.Transform(Q2DLtGeneral(2, 0, 0, 0, 2, 0));
    fx.ApplyLoadedTransform(Q2DLtGeneral());
    DrawRound(fx.GetLayerEffects());
}

void Use(CDo3dBaseEffects& effects)
{
    if (effects.GetApplet() == nullptr)
        return;
    Q2DPolyPolyCurve outline;
    outline.AddRect(CRect(0, 0, 720, 720));
    effects.SetOutline(outline, CRect(0, 0, 720, 720));
    effects.SetFill(QuarnGDI::CFillSolid(RGB(10, 20, 30)));
    // A small resolution: the effect's depth may be far larger than the outline.
    (void)effects.GetApplet()->Draw(2);
}

void Use(CInstantEffectsTable& table)
{
    for (int i = 0; i < table.GetCount(); ++i)
        table.GetAt(i)->MakePreview();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ObjectEffectsFuzz::WithReader(data[0], [&](auto& reader) {
        CMemFile file(const_cast<BYTE*>(data + 1), static_cast<UINT>(size - 1));
        try {
            CArchive ar(&file, CArchive::load);
            Persist::CPtrMapsSession maps(ar);
            reader.Serialize(ar);
        } catch (CException* e) {
            e->Delete();
            return;
        }
        Use(reader);
        CMemFile out;
        CArchive store(&out, CArchive::store);
        Persist::CPtrMapsSession maps(store);
        reader.Serialize(store);
        store.Close();
    });
    return 0;
}
