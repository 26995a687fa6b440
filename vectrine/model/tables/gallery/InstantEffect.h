// CInstantEffect: one preset of the Styles pane: a named set of layer effects
// with its small preview picture and an option flag stored with it.
#pragma once

#include <Kernel/Ptr.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <afx.h>

#include <memory>

namespace Raster {
class CLayerEffects;
}

class CInstantEffect : public CObject
{
    DECLARE_SERIAL(CInstantEffect)
public:
    // The preview's side in pixels.
    static constexpr int s_nPreviewSize = 80;

    CInstantEffect();
    // Copies the effects (none when null) and shares the preview; without a
    // preview one is made.
    CInstantEffect(LPCTSTR name, const Raster::CLayerEffects* effects, bool option,
                   QuarnGDI::CLtBitmap* preview = nullptr);
    ~CInstantEffect() override;
    CInstantEffect(const CInstantEffect&) = delete;
    CInstantEffect& operator=(const CInstantEffect&) = delete;

    const CString& GetName() const { return m_name; }
    void SetName(LPCTSTR name) { m_name = name; }
    const Raster::CLayerEffects* GetEffects() const { return m_effects.get(); }
    bool GetOption() const { return m_option; }
    // A new reference to the preview.
    Kernel::CPtr<QuarnGDI::CLtBitmap> GetPreview() const { return m_preview; }
    // The effects drawn round the sample picture (without effects, a grey
    // and white checkerboard), 80 x 80.
    void MakePreview();

    // Own schema 1, the name, the effects, the preview as an object, the flag.
    void Serialize(CArchive& ar) override;

private:
    CString m_name;
    std::unique_ptr<Raster::CLayerEffects> m_effects;
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_preview;
    bool m_option { false };
};
