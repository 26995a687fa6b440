// A colour-table set holding finished tables: what merging, mixing and tweening
// colour-table sets make.
#pragma once

#include "effects/colourmaps/ColourTableParams.h"

namespace QuarnAV::Effects {

class CColourTableExplicitParams : public CColourTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    // Identity tables.
    CColourTableExplicitParams();
    // The tables only; the video part starts afresh.
    CColourTableExplicitParams(const CColourTableExplicitParams& other);
    CColourTableExplicitParams& operator=(const CColourTableExplicitParams& other);
    ~CColourTableExplicitParams() override = default;

    // Copies 256 entries into the table of channel 0, 1 or 2.
    void SetTable(BYTE channel, const BYTE* table);
    const BYTE* GetTable(BYTE channel) const { return m_tables[channel]; }

    void Serialize(CArchive& ar) override;
    CColourTableExplicitParams* Clone() const override { return new CColourTableExplicitParams(*this); }
    bool operator==(const CEffectParams& other) const override;
    using CEffectParams::operator==;

protected:
    void MakeColourTable(BYTE* table, BYTE channel) const override;

private:
    BYTE m_tables[3][256];
};

} // namespace QuarnAV::Effects
