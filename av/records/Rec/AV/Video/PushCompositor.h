// PushCompositor: a clone of the transition's parameter envelope (or null), a copy
// of its span (or none), the shape of its progress, its direction, and a reference
// on the attached object (or null), which is not archived.
#pragma once

#include "engine/time/KeyInterpolation.h"
#include "records/Rec/TRecord.h"
#include "records/VideoRenderUser.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

namespace QuarnAV::Rec::AV::Video {

class CPushCompositor final : public TRecord<CVideoRenderUser>
{
public:
    using CEnvelopeType = CParamsEnvelope<CCompositorParams, CCompositorOp>;

    CPushCompositor() = default;
    CPushCompositor(const CEnvelopeType* envelope, const CTRange* range, KeyInterpolation interpolation, bool reverse,
                    Kernel::CRefCount* attached);
    CPushCompositor(const CPushCompositor& other);
    ~CPushCompositor() override;

    CRecord* Clone() const override { return new CPushCompositor(*this); }
    // The envelope by reference, a 32-bit presence flag and the range, the
    // interpolation, the reverse byte.
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    void Play(CVideoRenderUser* user, CRecMap& map) const override;

    const CEnvelopeType* GetEnvelope() const { return m_envelope; }
    const CTRange* GetRange() const { return m_range; }
    KeyInterpolation GetInterpolation() const { return m_interpolation; }
    bool IsReverse() const { return m_reverse; }
    Kernel::CRefCount* GetAttached() const { return m_attached.Get(); }

private:
    CEnvelopeType* m_envelope { nullptr };
    CTRange* m_range { nullptr };
    KeyInterpolation m_interpolation { KeyInterpolation_Linear };
    bool m_reverse { false };
    Kernel::CPtr<Kernel::CRefCount> m_attached;
};

} // namespace QuarnAV::Rec::AV::Video
