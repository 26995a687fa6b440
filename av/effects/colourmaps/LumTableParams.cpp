/*
 * Works on the 256 colours that a derived set builds through MakeLumTable. Tweening and merging
 * finish the new table in a local array, then copy it into a newly allocated explicit set.
 */
#include "effects/colourmaps/LumTableParams.h"

#include "effects/EffectRounding.h"
#include "effects/Luminance.h"
#include "effects/colourmaps/LumTableExplicitParams.h"

namespace QuarnAV::Effects {

CEffectParams* CLumTableParams::TweenParams(double t, const CParams* other) const
{
    const auto* to = dynamic_cast<const CLumTableParams*>(other);
    if (!to)
        return nullptr;
    DWORD a[256], b[256];
    MakeLumTable(a);
    to->MakeLumTable(b);
    for (int i = 0; i < 256; ++i)
        a[i] = TweenColour(a[i], b[i], t);
    auto* result = new CLumTableExplicitParams;
    result->SetTable(a);
    return result;
}

bool CLumTableParams::SetIntoTarget(CParamsTarget* target) const
{
    auto* op = dynamic_cast<CLumTableOp*>(target);
    if (!op)
        return false;
    DWORD table[256];
    MakeLumTable(table);
    op->SetTable(table);
    return true;
}

CEffectParams* CLumTableParams::Merge(const CEffectParams* next) const
{
    // Any colour map may follow, because this effect can output at most 256 colours and the next
    // set can map each of them.
    const auto* after = dynamic_cast<const CColourMapParams*>(next);
    if (!after)
        return nullptr;
    DWORD table[256];
    MakeLumTable(table);
    // If entry 50 is 0x0000FF and the next set turns that into 0x00FF00, the merged entry 50 is
    // 0x00FF00.
    after->MapColours(table);
    auto* result = new CLumTableExplicitParams;
    result->SetTable(table);
    return result;
}

void CLumTableParams::MapColours(DWORD* colours) const
{
    DWORD table[256];
    MakeLumTable(table);
    for (int i = 0; i < 256; ++i) {
        const DWORD v = colours[i];
        // Luminance takes blue, green, red, so the value's bytes are passed from third to lowest.
        colours[i] = table[Luminance(BYTE(v >> 16), BYTE(v >> 8), BYTE(v))];
    }
}

} // namespace QuarnAV::Effects
