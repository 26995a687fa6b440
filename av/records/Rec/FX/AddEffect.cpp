/*
 * Holds one effect with its own clone of the envelope, which Play lends to the effect user and the
 * destructor frees.
 */
#include "records/Rec/FX/AddEffect.h"

#include "effects/EffectParams.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::FX {

CAddEffect::CAddEffect(const CEnvelope<CEffectParams*>* envelope, Kernel::CRefCount* attached)
    : m_envelope(Detail::CloneOwned(envelope)), m_attached(attached)
{
}

// Clones the envelope again, as two records deleting the same one would free it twice; the
// attached object is shared.
CAddEffect::CAddEffect(const CAddEffect& other)
    : TRecord(other), m_envelope(Detail::CloneOwned(other.m_envelope)), m_attached(other.m_attached)
{
}

CAddEffect::~CAddEffect()
{
    delete m_envelope;
}

void CAddEffect::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    Detail::SerializeOwnedRef(ar, m_envelope);
}

void CAddEffect::Play(CVideoEffectUser* user, CRecMap&) const
{
    if (user)
        user->AddEffect(m_envelope, m_attached.Get());
}

} // namespace QuarnAV::Rec::FX
