// ComposeProcedural: a clone of the source's parameter envelope (or null) and a
// reference on the attached object (or null), which is not archived.
#pragma once

#include "records/Rec/TRecord.h"
#include "records/VideoRenderUser.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

namespace QuarnAV::Rec::AV::Video {

class CComposeProcedural final : public TRecord<CVideoRenderUser>
{
public:
    using CEnvelopeType = CParamsEnvelope<CSourceParams, CSourceOp>;

    CComposeProcedural() = default;
    CComposeProcedural(const CEnvelopeType* envelope, Kernel::CRefCount* attached);
    CComposeProcedural(const CComposeProcedural& other);
    ~CComposeProcedural() override;

    CRecord* Clone() const override { return new CComposeProcedural(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    void Play(CVideoRenderUser* user, CRecMap& map) const override;

    const CEnvelopeType* GetEnvelope() const { return m_envelope; }
    Kernel::CRefCount* GetAttached() const { return m_attached.Get(); }

private:
    CEnvelopeType* m_envelope { nullptr };
    Kernel::CPtr<Kernel::CRefCount> m_attached;
};

} // namespace QuarnAV::Rec::AV::Video
