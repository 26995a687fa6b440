/*
 * Works on the three byte tables that a derived set builds through MakeColourTable. Tweening,
 * merging and mixing compute new tables and return them in a newly allocated explicit set, which
 * no longer depends on the sets it came from. SetIntoTarget hands the same tables to the
 * operation.
 */
#include "effects/colourmaps/ColourTableParams.h"

#include "effects/EffectRounding.h"
#include "effects/colourmaps/ColourTableExplicitParams.h"

namespace QuarnAV::Effects {

CEffectParams* CColourTableParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CColourTableParams*>(other);
    if (!to)
        return nullptr;
    auto* result = new CColourTableExplicitParams;
    BYTE a[256], b[256], mixed[256];
    for (BYTE c = 0; c < 3; ++c) {
        MakeColourTable(a, c);
        to->MakeColourTable(b, c);
        // An entry going from 100 to 200 at t 0.25 becomes 125. A t outside 0 to 1 can overshoot,
        // so the result is limited to a byte.
        for (int i = 0; i < 256; ++i)
            mixed[i] = LimitToByte(RoundHalfUp(a[i] + (b[i] - a[i]) * t));
        result->SetTable(c, mixed);
    }
    return result;
}

bool CColourTableParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CColourTableOp*>(target);
    if (!op)
        return false;
    BYTE table[256];
    for (BYTE c = 0; c < 3; ++c) {
        MakeColourTable(table, c);
        op->SetTable(c, table);
    }
    return true;
}

bool CColourTableParams::IsIdentity() const
{
    BYTE table[256];
    for (BYTE c = 0; c < 3; ++c) {
        MakeColourTable(table, c);
        // One differing entry in one channel is enough to make the set count as a change.
        for (int i = 0; i < 256; ++i)
            if (table[i] != i)
                return false;
    }
    return true;
}

CEffectParams* CColourTableParams::Merge(const CEffectParams* next) const
{
    // A luminance table is refused as the next set: its result depends on all three bytes
    // together, which separate tables per byte cannot hold.
    const auto* after = dynamic_cast<const CColourTableParams*>(next);
    if (!after)
        return nullptr;
    auto* result = new CColourTableExplicitParams;
    BYTE a[256], b[256], composed[256];
    for (BYTE c = 0; c < 3; ++c) {
        MakeColourTable(a, c);
        after->MakeColourTable(b, c);
        // This set acts first: if a[10] is 40 and b[40] is 90, the merged entry 10 is 90. Swapping
        // the lookups would reverse the effects.
        for (int i = 0; i < 256; ++i)
            composed[i] = b[a[i]];
        result->SetTable(c, composed);
    }
    return result;
}

CEffectParams* CColourTableParams::Mix(double t) const
{
    auto* result = new CColourTableExplicitParams;
    BYTE table[256], mixed[256];
    for (BYTE c = 0; c < 3; ++c) {
        MakeColourTable(table, c);
        // The identity value of entry j is j itself, so entry 100 holding 200 becomes 150 at t
        // 0.5, and t 0 gives the identity.
        for (int j = 0; j < 256; ++j)
            mixed[j] = LimitToByte(RoundHalfUp(j + (table[j] - j) * t));
        result->SetTable(c, mixed);
    }
    return result;
}

void CColourTableParams::MapColours(DWORD* colours) const
{
    BYTE t[3][256];
    // The tables are built once, before the loop, and serve all 256 colours.
    for (BYTE c = 0; c < 3; ++c)
        MakeColourTable(t[c], c);
    for (int i = 0; i < 256; ++i) {
        const DWORD v = colours[i];
        // A colour value holds red lowest and blue third, the reverse of a
        // pixel's bytes, so red goes through table 2 and blue through table 0:
        // a luminance table merged with a following colour table then colours
        // pixels exactly as the two effects one after the other.
        colours[i] = DWORD(t[2][v & 0xFF]) | DWORD(t[1][(v >> 8) & 0xFF]) << 8 | DWORD(t[0][(v >> 16) & 0xFF]) << 16;
    }
}

} // namespace QuarnAV::Effects
