/*
 * Archives and replays the end of a video level; with no fields of its own, the record stores just
 * its head.
 */
#include "records/Rec/AV/Video/EndComposite.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"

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
