/*
 * Closes an audio level on replay, handing the user the stored number as a key.
 */
#include "records/Rec/AV/Audio/EndComposite.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

void CEndComposite::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    Detail::SerializeField(ar, m_levels);
}

void CEndComposite::Play(CAudioRenderUser* user, CRecMap& map) const
{
    if (user)
        user->EndMeteredComposite(DWORD(m_levels));
    // BeginComposite's replay adds an entry even for a null child, so the removal does not depend
    // on the user.
    map.Remove(GetTreeID());
}

} // namespace QuarnAV::Rec::AV::Audio
