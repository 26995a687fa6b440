#include "Rec/AV/Video/EndComposite.h"

#include "Rec/RecMap.h"
#include "Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Video {

void CEndComposite::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
}

void CEndComposite::Play(CVideoRenderUser* user, CRecMap& map) const
{
    if (user)
        user->EndComposite();
    map.Remove(GetTreeID());
}

} // namespace QuarnAV::Rec::AV::Video
