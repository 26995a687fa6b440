/*
 * Archives the released effect user as a tree id and replays the release by looking that id up in
 * the map.
 */
#include "records/Rec/AV/Video/ReleaseEffectsComposite.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::AV::Video {

void CReleaseEffectsComposite::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    Detail::SerializeField(ar, m_effectsTreeID);
}

void CReleaseEffectsComposite::Play(CVideoRenderUser* user, CRecMap& map) const
{
    if (user)
        user->ReleaseEffectsComposite(dynamic_cast<CVideoEffectUser*>(map.Get(m_effectsTreeID)));
    // Must follow the lookup above, which needs the entry to find the effect user.
    map.Remove(m_effectsTreeID);
}

} // namespace QuarnAV::Rec::AV::Video
