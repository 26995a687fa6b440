// A point effect that replaces each pixel by the colour its luminance selects.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CLumTableOp : public CEffectOp
{
public:
    // The grey ramp: entry L is grey L.
    CLumTableOp();
    ~CLumTableOp() override = default;

    // Copies 256 colours (red in the low byte, then green, then blue).
    void SetTable(const COLORREF* table);
    const COLORREF* GetTable() const { return m_table; }

    // The alpha byte is never written.
    CmdResult ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator* allocator,
                             const CRect& outputRect, const CRect& inputRect) override;

private:
    COLORREF m_table[256];
};

} // namespace QuarnAV::Effects
