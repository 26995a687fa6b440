/*
 * Archives the pushed effect user as a tree id, which Play resolves through the map of the current
 * replay.
 */
#include "records/Rec/AV/Video/PushEffects.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::AV::Video {

void CPushEffects::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    Detail::SerializeField(ar, m_effectsTreeID);
}

void CPushEffects::Play(CVideoRenderUser* user, CRecMap& map) const
{
    // An id mapped to null or to another kind of user reaches PushEffects as null.
    if (user)
        user->PushEffects(dynamic_cast<CVideoEffectUser*>(map.Get(m_effectsTreeID)));
}

} // namespace QuarnAV::Rec::AV::Video
