// The effect recorder: records an effect stack on the list of its root. It is
// always a child, of the video recorder that created it or of the effect recorder
// whose BeginComposite made it.
#pragma once

#include "records/Rec/RecTree.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CRecTree final : public Rec::CRecTree, public CVideoEffectUser
{
public:
    explicit CRecTree(Rec::CRecTree* parent) : Rec::CRecTree(parent) {}
    ~CRecTree() override = default;

    CVideoEffectUser* BeginComposite() override;
    // Records the end of this level and deletes this recorder.
    void EndComposite() override;
    void PushOpacity(double opacity) override;
    void PopOpacity() override;
    void PushOpacityEnvelope(const CEnvelope<double>* envelope) override;
    void PopOpacityEnvelope() override;
    void PushParamsBaseFormat(const CDIBFormat& format) override;
    void PopParamsBaseFormat() override;
    void AddEffect(const CEnvelope<CEffectParams*>* envelope, Kernel::CRefCount* attached) override;
};

} // namespace QuarnAV::Rec::FX
