// AddEffect: a clone of the parameter envelope (or null) and a reference on the
// attached object (or null). The object is not archived and takes no part in the
// hash; a record read from an archive has none.
#pragma once

#include "records/Envelope.h"
#include "records/Rec/TRecord.h"
#include "records/VideoEffectUser.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

namespace QuarnAV::Rec::FX {

class CAddEffect final : public TRecord<CVideoEffectUser>
{
public:
    CAddEffect() = default;
    CAddEffect(const CEnvelope<CEffectParams*>* envelope, Kernel::CRefCount* attached);
    CAddEffect(const CAddEffect& other);
    ~CAddEffect() override;

    CRecord* Clone() const override { return new CAddEffect(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    void Play(CVideoEffectUser* user, CRecMap& map) const override;

    const CEnvelope<CEffectParams*>* GetEnvelope() const { return m_envelope; }
    Kernel::CRefCount* GetAttached() const { return m_attached.Get(); }

private:
    CEnvelope<CEffectParams*>* m_envelope { nullptr };
    Kernel::CPtr<Kernel::CRefCount> m_attached;
};

} // namespace QuarnAV::Rec::FX
