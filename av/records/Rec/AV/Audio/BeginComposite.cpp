/*
 * Records the opening of an audio level along with its own copy of the span. On replay the user
 * opens the level with that span, and the child it returns goes into the map under the child tree
 * id.
 */
#include "records/Rec/AV/Audio/BeginComposite.h"

#include "records/Rec/RecMap.h"
#include "records/Rec/RecordForms.h"
#include "engine/time/TRange.h"

namespace QuarnAV::Rec::AV::Audio {

CBeginComposite::CBeginComposite(const CTRange* range) : m_range(range ? new CTRange(*range) : nullptr) {}

CBeginComposite::CBeginComposite(const CBeginComposite& other)
    : TRecord(other), m_range(other.m_range ? new CTRange(*other.m_range) : nullptr)
{
}

CBeginComposite::~CBeginComposite()
{
    delete m_range;
}

void CBeginComposite::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    if (ar.IsStoring()) {
        ar << LONG(m_range ? 1 : 0);
        if (m_range)
            m_range->Serialize(ar);
        return;
    }
    LONG present = 0;
    ar >> present;
    // The record may already own a range when it is read into. Setting null right after the delete
    // keeps the destructor correct if the flag is 0 or a later step throws.
    delete m_range;
    m_range = nullptr;
    if (present != 0) {
        m_range = new CTRange;
        m_range->Serialize(ar);
    }
}

void CBeginComposite::Play(CAudioRenderUser* user, CRecMap& map) const
{
    CAudioRenderUser* child = user ? user->BeginComposite(m_range) : nullptr;
    map.Add(GetChildTreeID(), child);
}

} // namespace QuarnAV::Rec::AV::Audio
