// A luminance-table set holding a finished table: what merging and tweening
// luminance-table sets make.
#pragma once

#include "effects/colourmaps/LumTableParams.h"

namespace QuarnAV::Effects {

class CLumTableExplicitParams : public CLumTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    // The grey ramp.
    CLumTableExplicitParams();
    // The table only; the video part starts afresh.
    CLumTableExplicitParams(const CLumTableExplicitParams& other);
    CLumTableExplicitParams& operator=(const CLumTableExplicitParams& other);
    ~CLumTableExplicitParams() override = default;

    // Copies all 256 colours.
    void SetTable(const DWORD* table);
    const DWORD* GetTable() const { return m_table; }

    void Serialize(CArchive& ar) override;
    CLumTableExplicitParams* Clone() const override { return new CLumTableExplicitParams(*this); }
    bool operator==(const CEffectParams& other) const override;
    using CEffectParams::operator==;

protected:
    void MakeLumTable(DWORD* table) const override;

private:
    DWORD m_table[256];
};

} // namespace QuarnAV::Effects
