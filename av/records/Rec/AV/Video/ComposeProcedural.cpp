/*
 * Keeps a call for a generated source and replays it with the stored envelope and attached object.
 * The envelope is cloned for each record, while the attached object is shared by reference between
 * a record and its copies.
 */
#include "records/Rec/AV/Video/ComposeProcedural.h"

#include "records/ParamsEnvelope.h"
#include "records/Rec/RecordForms.h"
#include "effects/SourceOp.h"
#include "effects/SourceParams.h"

namespace QuarnAV::Rec::AV::Video {

CComposeProcedural::CComposeProcedural(const CEnvelopeType* envelope, Kernel::CRefCount* attached)
    : m_envelope(Detail::CloneOwned(envelope)), m_attached(attached)
{
}

CComposeProcedural::CComposeProcedural(const CComposeProcedural& other)
    : TRecord(other), m_envelope(Detail::CloneOwned(other.m_envelope)), m_attached(other.m_attached)
{
}

CComposeProcedural::~CComposeProcedural()
{
    delete m_envelope;
}

void CComposeProcedural::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    // Only the envelope is archived, so a default-made record that is then read replays with a
    // null attached object.
    Detail::SerializeOwnedRef(ar, m_envelope);
}

void CComposeProcedural::Play(CVideoRenderUser* user, CRecMap&) const
{
    if (user)
        user->ComposeProcedural(m_envelope, m_attached.Get());
}

} // namespace QuarnAV::Rec::AV::Video
