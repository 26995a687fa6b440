// A point effect that maps each of blue, green and red through its own table.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CColourTableOp : public CEffectOp
{
public:
    // Identity tables.
    CColourTableOp();
    ~CColourTableOp() override = default;

    // Copies 256 entries into the table of pixel byte channel (0 blue, 1 green,
    // 2 red); other channels are ignored.
    void SetTable(int channel, const BYTE* table);
    const BYTE* GetTable(int channel) const { return m_tables[channel]; }

    // The alpha byte is never written.
    CmdResult ExecuteBitmaps(CBitmap* output, const CBitmap* input, CBitmapAllocator* allocator,
                             const CRect& outputRect, const CRect& inputRect) override;

private:
    BYTE m_tables[3][256];
};

} // namespace QuarnAV::Effects
