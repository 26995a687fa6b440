// The timelines of the pipeline tests, recorded through the render-user calls as
// a client records them. Video: clip A on frames 0 to 74, clip B from frame 50,
// and a cross-fade over frames 50 to 74 around B. Audio: two clips mixed with
// gains, inversion, a pan and a volume envelope.
#pragma once

#include "records/Rec/RecList.h"
#include "records/VideoRenderUser.h"
#include "engine/time/TimeXForm.h"
#include "effects/CompositorParams.h"

#include <Kernel/Ptr.h>

#include <string>

namespace ClipTest {

struct TimelineOptions
{
    // B fades from opacity 1 at frame 50 to 0.5 at frame 100.
    bool opacityEnvelope { false };
    // B is shown at twice its size about the centre.
    bool motion { false };
};

// Ticks of one frame at 25 frames a second.
LONGLONG FrameTicks();
Kernel::CPtr<QuarnAV::Rec::CRecList> RecordCrossFade(const std::wstring& a, const std::wstring& b,
                                                    const TimelineOptions& options = {});
// The same timeline described into a client's render user.
void RecordCrossFade(QuarnAV::CVideoRenderUser& user, const std::wstring& a, const std::wstring& b,
                     const TimelineOptions& options = {});
// A on frames 0 to frames - 1 and B over it on the same frames, under a
// transition whose progress is k / (frames - 1) at frame k.
Kernel::CPtr<QuarnAV::Rec::CRecList> RecordTransition(const std::wstring& a, const std::wstring& b,
                                                     QuarnAV::CCompositorParams* transition, LONG frames);
// The blend level of the cross-fade at a sample position given in frames.
int CrossFadeLevel(double sampleFrames);
// B's opacity envelope at a sample position given in frames.
double EnvelopeOpacity(double sampleFrames);

// Ticks of one sample at 44100 Hz.
constexpr LONGLONG kTicksPerSample = 200000;

// Clip A: the whole timeline under -6 dB. Clip B: a metered composite from
// sample 10000, at -2 dB, inverted, panned to the centre with pan mode 2, with
// a volume fading from fader position 0 to -0.5 over its 16384 samples.
constexpr short kAL = 8192, kAR = -4096, kBL = 3277, kBR = 9830;
constexpr LONGLONG kALength = 30000, kBStart = 10000, kBLength = 16384;
constexpr DWORD kMeterKey = 7;

// Clip sample positions to timeline ticks, the clip's first sample at offset.
QuarnAV::CTimeXForm ClipAt(LONGLONG offsetSamples);
// The two-clip sound timeline; the end of B's composite carries the meter key
// (the recorder itself always records 0).
Kernel::CPtr<QuarnAV::Rec::CRecList> RecordTwoClips(const std::wstring& a, const std::wstring& b);

} // namespace ClipTest
