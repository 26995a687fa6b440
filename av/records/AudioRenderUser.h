// The audio part of a timeline: nested composites, parts of audio streams, and
// the gain, polarity, volume and pan settings pushed around them.
#pragma once

#include "records/RenderUser.h"
#include "engine/time/TPos.h"

namespace QuarnAV {

class CAudioRenderUser : public virtual CRenderUser
{
public:
    // range: the composite's span, or null. Null comes back for a composite that
    // is not rendered.
    virtual CAudioRenderUser* BeginComposite(const CTRange* range) = 0;
    // levels: where the composite's peak levels go, or null.
    virtual void EndComposite(CAudioLevelsCache* levels) = 0;
    // What a replayed list calls: the composite's levels are reported under the
    // meter key (0: no meter) to the levels cache of whoever renders it. Users
    // that keep no keys end the composite as EndComposite without levels does.
    virtual void EndMeteredComposite(DWORD meter)
    {
        (void)meter;
        EndComposite(nullptr);
    }
    virtual void Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop,
                         const CAudioStreamInfo* format, DWORD requestValue) = 0;
    virtual void PushGain(const CGain& gain) = 0;
    virtual void PopGain() = 0;
    virtual void PushInvert(bool invert) = 0;
    virtual void PopInvert() = 0;
    // Fader positions over time.
    virtual void PushVolumeEnvelope(const CEnvelope<double>* envelope) = 0;
    virtual void PopVolumeEnvelope() = 0;
    virtual void PushStereoPan(double pan) = 0;
    virtual void PopStereoPan() = 0;
    // Pan positions over time.
    virtual void PushStereoPanEnvelope(const CEnvelope<double>* envelope) = 0;
    virtual void PopStereoPanEnvelope() = 0;
    virtual void PushPanMode(LONG mode) = 0;
    virtual void PopPanMode() = 0;

protected:
    CAudioRenderUser() = default;
    ~CAudioRenderUser() override = default;

private:
    CAudioRenderUser(const CAudioRenderUser&) = delete;
    CAudioRenderUser& operator=(const CAudioRenderUser&) = delete;
};

} // namespace QuarnAV
