/*
 * Replays the making of an effects composite and enters the resulting effect user in the map under
 * the child tree id.
 */
#include "records/Rec/AV/Video/CreateEffectsComposite.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::AV::Video {

void CCreateEffectsComposite::Serialize(CArchive& ar)
{
    // The call takes no arguments, so the head is the whole record.
    SerializeRecordHead(ar, *this);
}

void CCreateEffectsComposite::Play(CVideoRenderUser* user, CRecMap& map) const
{
    CVideoEffectUser* effects = user ? user->CreateEffectsComposite() : nullptr;
    map.Add(GetChildTreeID(), effects);
}

} // namespace QuarnAV::Rec::AV::Video
