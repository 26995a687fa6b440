/*
 * Builds the small picture of an effects preset and stores or reads the preset in an archive. The
 * picture comes from drawing the preset's effects round a 64-pixel sample, which is loaded from a
 * resource or, failing that, computed pixel by pixel. Construction copies the effects first and
 * draws only if no picture was handed in. The picture is archived with the preset, so reading one
 * back restores it without drawing again.
 */
#include "model/tables/gallery/InstantEffect.h"

#include "Vectrine/resource.h"

#include <Common/FF.h>
#include <Q2DLtTranslate.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/LayerEffects.h>

#include <afxwin.h>
#include <windows.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CInstantEffect, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// The sample the effects are shown on: the picture resource, or without the
// resource library the same rounded square drawn here.
Kernel::CPtr<QuarnGDI::CLtBitmap> SamplePicture()
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> sample(new QuarnGDI::CLtBitmap);
    // Any width other than 64 falls through to the drawn square, because MakePreview opens the
    // effects on a fixed 64 x 64 rectangle.
    if (sample->Create(AfxGetResourceHandle(), IDR_INSTANT_EFFECT_SAMPLE, L"RAW", 32) && sample->Width() == 64)
        return sample;
    sample = new QuarnGDI::CLtBitmap;
    if (!sample->Create(64, 64, 32))
        return nullptr;
    for (LONG y = 0; y < 64; ++y) {
        BYTE* p = sample->GetBits(CPoint(0, y));
        for (LONG x = 0; x < 64; ++x, p += 4) {
            // A rounded square of radius 12 from 12 to 52, with a soft edge.
            const double dx = std::max(0.0, std::fabs(x + 0.5 - 32.0) - 8.0);
            const double dy = std::max(0.0, std::fabs(y + 0.5 - 32.0) - 8.0);
            // The distance is taken from an inner square of half-side 8, which rounds the corners.
            // At x = 12 in a middle row dx is 11.5, so edge is 0.5 and alpha 255; at x = 11 alpha
            // is 0. At the corner pixel (15, 15) both distances are 8.5, edge is about -0.02 and
            // alpha 122.
            const double edge = 12.0 - std::hypot(dx, dy);
            const double a = std::clamp(edge + 0.5, 0.0, 1.0);
            p[0] = 200;
            p[1] = 120;
            p[2] = 40;
            p[3] = BYTE(std::lround(a * 255));
        }
    }
    sample->SetTransparent(true);
    return sample;
}

} // namespace

CInstantEffect::CInstantEffect() = default;

CInstantEffect::CInstantEffect(LPCTSTR name, const Raster::CLayerEffects* effects, bool option,
                               QuarnGDI::CLtBitmap* preview)
    : m_name(name), m_preview(preview), m_option(option)
{
    // Must come before the preview is made, since MakePreview draws from m_effects.
    if (effects != nullptr)
        m_effects = std::make_unique<Raster::CLayerEffects>(*effects);
    if (!m_preview)
        MakePreview();
}

CInstantEffect::~CInstantEffect() = default;

void CInstantEffect::MakePreview()
{
    Kernel::CPtr<QuarnGDI::CLtBitmap> preview(new QuarnGDI::CLtBitmap);
    // A failed creation leaves the preview the preset already had, because m_preview is assigned
    // only at the end.
    if (!preview->Create(s_nPreviewSize, s_nPreviewSize, 32))
        return;
    preview->Clear(RGB(255, 255, 255));
    for (LONG y = 0; y < s_nPreviewSize; ++y) {
        BYTE* p = preview->GetBits(CPoint(0, y));
        for (LONG x = 0; x < s_nPreviewSize; ++x, p += 4)
            p[0] = p[1] = p[2] = p[3] = 255;
    }
    const Kernel::CPtr<QuarnGDI::CLtBitmap> sample = SamplePicture();
    if (m_effects && sample) {
        // The effects' sizes are document units; the preview shows them at a
        // fifteenth of a pixel's 750 units, so presets of any size fit.
        const double scale = m_effects->GetScale();
        // The scale is changed on the preset's own effects object, so the old value is kept and
        // put back after drawing.
        m_effects->SetScale(1.0 / 1500.0);
        m_effects->Open(sample, CRect(0, 0, 64, 64), CPoint(0, 0));
        // The preview is 16 pixels wider than the sample, 8 on each side, which leaves room for
        // effects that reach past its edge.
        m_effects->Draw(preview, Q2DLtTranslate(-8.0, -8.0), 255, 0, false, nullptr);
        m_effects->Close();
        m_effects->SetScale(scale);
    } else {
        // Without effects: a checkerboard of four 40-pixel squares.
        for (LONG y = 0; y < s_nPreviewSize; ++y) {
            BYTE* p = preview->GetBits(CPoint(0, y));
            for (LONG x = 0; x < s_nPreviewSize; ++x, p += 4) {
                // Pixel (45, 10) gives 1 + 0, odd, so grey 127; pixel (45, 45) gives 1 + 1, even,
                // so white. The fourth byte keeps the 255 set above.
                const BYTE v = ((x / 40) + (y / 40)) % 2 != 0 ? 127 : 255;
                p[0] = p[1] = p[2] = v;
            }
        }
    }
    // Stored as a PNG file: a preset file holds many previews.
    preview->SetSerializeFormat(QuarnGDI::CLtBitmap::FormatPNG);
    m_preview = preview;
}

void CInstantEffect::Serialize(CArchive& ar)
{
    int schema = 1;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        QCFF::Serialize(ar, m_name);
        // A preset without effects stores a default set, so the layout stays the same. Reading
        // always creates an effects object, so such a preset comes back with a default set, not
        // null.
        Raster::CLayerEffects none;
        (m_effects ? *m_effects : none).Serialize(ar);
        ar.WriteObject(m_preview.Get());
        QCFF::Serialize(ar, m_option);
        return;
    }
    if (schema != 1)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    QCFF::Serialize(ar, m_name);
    auto effects = std::make_unique<Raster::CLayerEffects>();
    effects->Serialize(ar);
    m_effects = std::move(effects);
    // The order matches the storing branch and must change with it. A null picture is accepted and
    // leaves the preset without a preview.
    CObject* read = ar.ReadObject(QuarnGDI::CLtBitmap::GetThisClass());
    auto* preview = static_cast<QuarnGDI::CLtBitmap*>(read);
    if (preview != nullptr && !ar.IsUnsharedRead(preview))
        preview = static_cast<QuarnGDI::CLtBitmap*>(preview->Clone());
    m_preview = preview;
    QCFF::Serialize(ar, m_option);
}
