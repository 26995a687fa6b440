/*
 * Builds the filter graph for one block of sound and hands out its result. Prepare lets the
 * records play into a render context's audio tree, leads the result through a meter and then a
 * terminating filter, and sets the composite that holds them. GetOutputBlock reads that
 * composite's first output, so it has a frame to give only after Prepare and a run of the graph.
 */
#include "pipeline/AudioPipeline.h"

#include "Cmd/Audio/AudioData.h"
#include "Cmd/Audio/Meter.h"
#include "Cmd/Audio/TerminateCmd.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/Pin.h"

#include "records/Rec/RecList.h"
#include "render/AudioRenderContext.h"
#include "render/AudioRenderTree.h"

#include "engine/state/EngineServices.h"
#include "engine/frames/AudioFrame.h"

namespace QuarnAV {

CAudioPipeline::~CAudioPipeline()
{
    Finish();
}

void CAudioPipeline::Prepare(const CTRange& range, const CTimeXForm& samplesToTicks, const Rec::CRecList* records,
                             double, const CAudioStreamInfo& output, const CAudioQuality& quality)
{
    CAudioRenderContext context(GetEngine());
    // The mapping is set in both directions, along with the resampling and output settings, before
    // the records play.
    context.SetOutputToTimeline(samplesToTicks);
    context.SetTimelineToOutput(samplesToTicks.GetInverse());
    context.SetResampleKernel(int(quality.mode));
    context.SetResampleParameter(quality.factor);
    context.SetOutput(output);

    context.BeginRender(range);
    // Without records nothing is played into the tree, but the meter and the terminating filter
    // are still added.
    if (records)
        records->Play(static_cast<CAudioRenderUser*>(context.GetAudioTree()));
    context.EndRender();

    Kernel::CPtr<Cmd::Audio::CMeter> meter(new Cmd::Audio::CMeter);
    // The meter gets the engine's shared levels cache; without an engine m_levels is left alone.
    if (IEngineServices* engine = GetEngine())
        meter->m_levels = engine->GetAudioLevelsCache();
    meter->m_key = 0;
    meter->m_blockRange = range;
    Cmd::CPin* metered = context.AddFilter(context.GetResultPin(), meter.Get());

    // Fed by the meter's pin, so the levels are measured ahead of this last step. It receives the
    // same block range and the output's sample format.
    Kernel::CPtr<Cmd::Audio::CTerminateCmd> terminate(new Cmd::Audio::CTerminateCmd);
    const CPCMFormat& format = output.GetPCMFormat();
    terminate->m_blockRange = range;
    terminate->m_sampleRate = format.GetSampleRate();
    terminate->m_bitsPerSample = format.GetBitsPerSample();
    terminate->m_channels = format.GetChannelCount();
    Cmd::CPin* out = context.AddFilter(metered, terminate.Get());

    Cmd::CComposite* composite = context.GetComposite();
    composite->AddCompositeOutput(out);
    SetComposite(composite);
}

// Gives null if the composite, its output, audio data or the frame is absent. Otherwise the caller
// gets a reference it must release.
CAudioFrame* CAudioPipeline::GetOutputBlock() const
{
    Cmd::CComposite* composite = GetComposite();
    Cmd::CPin* out = composite ? composite->GetOutput(0) : nullptr;
    auto* data = out ? dynamic_cast<Cmd::Audio::CAudioData*>(out->GetData()) : nullptr;
    CAudioFrame* frame = data ? data->GetFrame() : nullptr;
    if (frame)
        frame->AddRef();
    return frame;
}

} // namespace QuarnAV
