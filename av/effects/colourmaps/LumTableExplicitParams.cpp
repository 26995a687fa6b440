/*
 * Stores 256 finished colours, one for each luminance, and supplies them to the base class through
 * MakeLumTable. Tweening and merging in the base fill such a set through SetTable, which copies,
 * so the caller's array may be local.
 */
#include "effects/colourmaps/LumTableExplicitParams.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

#include <cstring>

namespace QuarnAV::Effects {

CLumTableExplicitParams::CLumTableExplicitParams()
{
    // 65793 is 0x010101, which repeats the index in the three colour bytes: entry 128 is 0x808080.
    for (DWORD i = 0; i < 256; ++i)
        m_table[i] = i * 65793u;
}

CLumTableExplicitParams::CLumTableExplicitParams(const CLumTableExplicitParams& other) : CLumTableParams()
{
    std::memcpy(m_table, other.m_table, sizeof m_table);
}

CLumTableExplicitParams& CLumTableExplicitParams::operator=(const CLumTableExplicitParams& other)
{
    CLumTableParams::operator=(other);
    std::memcpy(m_table, other.m_table, sizeof m_table);
    return *this;
}

void CLumTableExplicitParams::SetTable(const DWORD* table)
{
    // A null table leaves the present colours in place.
    if (table)
        std::memcpy(m_table, table, sizeof m_table);
}

void CLumTableExplicitParams::MakeLumTable(DWORD* table) const
{
    std::memcpy(table, m_table, sizeof m_table);
}

bool CLumTableExplicitParams::operator==(const CEffectParams& other) const
{
    const auto* same = dynamic_cast<const CLumTableExplicitParams*>(&other);
    // Entries are compared as whole DWORDs, so a difference in the high byte counts too.
    return same && std::memcmp(m_table, same->m_table, sizeof m_table) == 0;
}

void CLumTableExplicitParams::Serialize(CArchive& ar)
{
    SerializeSchema(ar, s_nSchema);
    CEffectParams::Serialize(ar);
    if (ar.IsStoring()) {
        // Entries go through the archive one DWORD at a time, in luminance order.
        for (DWORD entry : m_table)
            ar << entry;
        return;
    }
    // Read whole before taking any, so a short archive leaves the set as it was.
    DWORD table[256];
    for (DWORD& entry : table)
        ar >> entry;
    std::memcpy(m_table, table, sizeof m_table);
}

} // namespace QuarnAV::Effects
