/*
 * Replays the opening of a nested effect level and maps the new user under the child tree id for
 * that level's records.
 */
#include "records/Rec/FX/BeginComposite.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::FX {

void CBeginComposite::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
}

void CBeginComposite::Play(CVideoEffectUser* user, CRecMap& map) const
{
    CVideoEffectUser* child = user ? user->BeginComposite() : nullptr;
    map.Add(GetChildTreeID(), child);
}

} // namespace QuarnAV::Rec::FX
