#include "Rec/AV/Video/ReleaseEffectsComposite.h"

#include "Rec/RecMap.h"
#include "Rec/RecordForms.h"
#include "VideoEffectUser.h"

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
    map.Remove(m_effectsTreeID);
}

} // namespace QuarnAV::Rec::AV::Video
