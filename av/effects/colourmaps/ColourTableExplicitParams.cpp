/*
 * Stores three finished 256-byte tables and serves them through MakeColourTable, so the base class
 * can treat computed results like any other colour-table set. The tables start as identity and are
 * replaced one channel at a time through SetTable.
 */
#include "effects/colourmaps/ColourTableExplicitParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <cstring>

namespace QuarnAV::Effects {

CColourTableExplicitParams::CColourTableExplicitParams()
{
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            m_tables[c][i] = BYTE(i);
}

CColourTableExplicitParams::CColourTableExplicitParams(const CColourTableExplicitParams& other)
    : CColourTableParams()
{
    std::memcpy(m_tables, other.m_tables, sizeof m_tables);
}

CColourTableExplicitParams& CColourTableExplicitParams::operator=(const CColourTableExplicitParams& other)
{
    CColourTableParams::operator=(other);
    std::memcpy(m_tables, other.m_tables, sizeof m_tables);
    return *this;
}

void CColourTableExplicitParams::SetTable(BYTE channel, const BYTE* table)
{
    // A channel above 2 or a null table is ignored, leaving the tables as they were.
    if (channel < 3 && table)
        std::memcpy(m_tables[channel], table, 256);
}

void CColourTableExplicitParams::MakeColourTable(BYTE* table, BYTE channel) const
{
    // A channel above 2 gets table 0 here, whereas SetTable ignores it.
    std::memcpy(table, m_tables[channel < 3 ? channel : 0], 256);
}

bool CColourTableExplicitParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CColourTableExplicitParams*>(&other);
    return same && std::memcmp(m_tables, same->m_tables, sizeof m_tables) == 0;
}

void CColourTableExplicitParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    if (ar.IsStoring()) {
        ar.Write(m_tables, sizeof m_tables);
        return;
    }
    // EnsureRead throws when the archive runs short, so reading into a local first keeps the old
    // tables intact.
    BYTE tables[3][256];
    ar.EnsureRead(tables, sizeof tables);
    std::memcpy(m_tables, tables, sizeof m_tables);
}

} // namespace QuarnAV::Effects
