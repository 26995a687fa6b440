/*
 * Archives the opening of a video level and replays it, entering the child that the user returns
 * in the map.
 */
#include "records/Rec/AV/Video/BeginComposite.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Video {

void CBeginComposite::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    if (ar.IsStoring()) {
        // With bounds, the 4-byte flag is followed by 16 bytes, four 32-bit edges; without them
        // the flag stands alone.
        ar << LONG(m_bounds ? 1 : 0);
        if (m_bounds)
            ar << *static_cast<const RECT*>(m_bounds);
        return;
    }
    LONG present = 0;
    ar >> present;
    delete m_bounds;
    m_bounds = nullptr;
    if (present != 0) {
        m_bounds = new CRect;
        ar >> *static_cast<RECT*>(m_bounds);
    }
}

void CBeginComposite::Play(CVideoRenderUser* user, CRecMap& map) const
{
    CVideoRenderUser* child = user ? user->BeginComposite(m_bounds) : nullptr;
    map.Add(GetChildTreeID(), child);
}

} // namespace QuarnAV::Rec::AV::Video
