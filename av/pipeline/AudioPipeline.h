// The pipeline of one audio block: the mix the audio render context builds from
// the timeline, followed by a level meter (key 0) and the conversion to the
// output's PCM format. The graph is the context's composite itself.
#pragma once

#include "pipeline/AVQuality.h"
#include "pipeline/Pipeline.h"

#include "engine/formats/AudioStreamInfo.h"
#include "engine/time/TRange.h"
#include "engine/time/TimeXForm.h"

namespace QuarnAV {

class CAudioFrame;

namespace Rec {
class CRecList;
}

class CAudioPipeline : public CPipeline
{
public:
    explicit CAudioPipeline(IEngineServices* engine) : CPipeline(engine, nullptr) {}
    ~CAudioPipeline() override;

    // range: the block in samples (closed start, open end); samplesToTicks maps
    // samples to timeline ticks. The sample rate is that of the output format.
    void Prepare(const CTRange& range, const CTimeXForm& samplesToTicks, const Rec::CRecList* records,
                 double sampleRate, const CAudioStreamInfo& output, const CAudioQuality& quality);
    // The block on the composite's output, with a reference for the caller; null
    // when there is none.
    CAudioFrame* GetOutputBlock() const;
};

} // namespace QuarnAV
