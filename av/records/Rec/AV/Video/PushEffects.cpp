#include "Rec/AV/Video/PushEffects.h"

#include "Rec/RecMap.h"
#include "Rec/RecordForms.h"
#include "VideoEffectUser.h"

namespace QuarnAV::Rec::AV::Video {

void CPushEffects::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    Detail::SerializeField(ar, m_effectsTreeID);
}

void CPushEffects::Play(CVideoRenderUser* user, CRecMap& map) const
{
    if (user)
        user->PushEffects(dynamic_cast<CVideoEffectUser*>(map.Get(m_effectsTreeID)));
}

} // namespace QuarnAV::Rec::AV::Video
