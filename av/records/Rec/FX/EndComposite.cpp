/*
 * Replays the end of an effect level: the user closes it first, then its own tree id leaves the
 * map.
 */
#include "records/Rec/FX/EndComposite.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::FX {

void CEndComposite::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
}

void CEndComposite::Play(CVideoEffectUser* user, CRecMap& map) const
{
    if (user)
        user->EndComposite();
    map.Remove(GetTreeID());
}

} // namespace QuarnAV::Rec::FX
