// The cross-fade timeline of the pipeline tests, recorded through the video
// render-user calls as a client records it: clip A on frames 0 to 74, clip B from
// frame 50, and a cross-fade over frames 50 to 74 around B.
#pragma once

#include "records/Rec/RecList.h"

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
// The blend level of the cross-fade at a sample position given in frames.
int CrossFadeLevel(double sampleFrames);
// B's opacity envelope at a sample position given in frames.
double EnvelopeOpacity(double sampleFrames);

} // namespace ClipTest
