// The audio recorder: turns every call of the audio render-user interface into a
// record of its root's list. The engine makes roots; a composite makes a child,
// which its EndComposite ends.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/AV/RecTree.h"

namespace QuarnAV::Rec::AV::Audio {

class CRecTree final : public Rec::AV::CRecTree, public CAudioRenderUser
{
public:
    // A root, with a new empty list.
    CRecTree() = default;
    // A child of a composite.
    explicit CRecTree(Rec::CRecTree* parent) : Rec::AV::CRecTree(parent) {}
    ~CRecTree() override = default;

    CAudioRenderUser* BeginComposite(const CTRange* range) override;
    // Records the end of this level with levels 0 (the target is not kept) and
    // deletes this recorder; a root ignores it.
    void EndComposite(CAudioLevelsCache* levels) override;
    void Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop, const CAudioStreamInfo* format,
                 DWORD requestValue) override;
    void PushGain(const CGain& gain) override;
    void PopGain() override;
    void PushInvert(bool invert) override;
    void PopInvert() override;
    void PushVolumeEnvelope(const CEnvelope<double>* envelope) override;
    void PopVolumeEnvelope() override;
    void PushStereoPan(double pan) override;
    void PopStereoPan() override;
    void PushStereoPanEnvelope(const CEnvelope<double>* envelope) override;
    void PopStereoPanEnvelope() override;
    void PushPanMode(LONG mode) override;
    void PopPanMode() override;
};

} // namespace QuarnAV::Rec::AV::Audio
