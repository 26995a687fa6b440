// Removes a key colour: pixels near it become transparent, pixels far from it
// stay, those in between keep their share of foreground; the key's spill can be
// drained from what stays. The output carries alpha and covers only the part of
// the required rectangle inside the input.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CChromaKeyOp : public CEffectOp
{
public:
    CmdResult Execute(CVideoFrame* output, const CVideoFrame* input, CBitmapAllocator* allocator,
                      const CRect& required) override;

    // Low and high stay ordered: each setter moves the other when it must.
    double GetLow() const { return m_low; }
    void SetLow(double low);
    double GetHigh() const { return m_high; }
    void SetHigh(double high);
    double GetFeather() const { return m_feather; }
    void SetFeather(double feather) { m_feather = feather; }
    COLORREF GetSeed() const { return m_seed; }
    void SetSeed(COLORREF seed) { m_seed = seed; }
    bool IsMask() const { return m_mask; }
    void SetMask(bool mask) { m_mask = mask; }
    void SetDrainSeed(bool drain) { m_drainSeed = drain; }

    // The rectangle grown by the feather's reach.
    CRect Inflate(const CRect& rect) const;
    // An 8-bit mask of the rectangle of the source: 0 where the key colour is,
    // 255 where the pixel stays. False when the mask cannot be made.
    bool CreateMaskRGB(CBitmapPtr& mask, const CBitmapAllocator& allocator, const CBitmap& source,
                       const CRect& rect) const;
    void BlurMask(CBitmap& mask, const CRect& rect) const;
    void BlendMask(CBitmap& output, const CBitmap& source, const CBitmap& mask, const CRect& outputRect,
                   const CRect& sourceRect, const CRect& maskRect) const;

private:
    double m_low { 0.0 };
    double m_high { 1.0 };
    double m_feather { 0.0 };
    COLORREF m_seed { 15812376 };
    bool m_mask { false };
    bool m_drainSeed { true };
};

} // namespace QuarnAV::Effects
