/*
 * Owns the root render tree for one block of audio at a time. BeginRender stores the block's range
 * and builds the tree on it, the replay then fills the tree, and EndRender finishes the result and
 * deletes the tree.
 */
#include "render/AudioRenderContext.h"

#include "render/AudioRenderTree.h"

#include "Cmd/Audio/NullSource.h"

#include <algorithm>

namespace QuarnAV {

CAudioRenderContext::CAudioRenderContext(IEngineServices* engine) : CRenderContext(engine) {}

CAudioRenderContext::~CAudioRenderContext()
{
    delete m_root;
}

CRenderTree* CAudioRenderContext::GetTree()
{
    return m_root;
}

LONG CAudioRenderContext::GetBlockLength() const
{
    const LONGLONG length = GetRange().GetRight().Ticks() - GetRange().GetLeft().Ticks();
    // A block from 1000 to 1480 has 480 samples; a reversed range counts as 0.
    return LONG(std::clamp<LONGLONG>(length, 0, 0x7FFFFFFF));
}

Cmd::Audio::CNullSource* CAudioRenderContext::CreateSilence(bool floatSamples) const
{
    auto* silence = new Cmd::Audio::CNullSource;
    const CPCMFormat& format = m_output.GetPCMFormat();
    silence->m_length = GetBlockLength();
    silence->m_sampleRate = format.GetSampleRate();
    silence->m_bitsPerSample = format.GetBitsPerSample();
    silence->m_channels = format.GetChannelCount();
    silence->m_float = floatSamples;
    return silence;
}

Cmd::CCmd* CAudioRenderContext::CreateDefaultCommand()
{
    return CreateSilence(false);
}

bool CAudioRenderContext::BeginRender(const CTRange& range)
{
    SetRange(range);
    // A tree left by a BeginRender without its EndRender is dropped here.
    delete m_root;
    m_root = new CAudioRenderTree(this, GetRange());
    m_root->Initialise();
    return true;
}

void CAudioRenderContext::EndRender()
{
    // Must precede the delete, as the result is taken from the root's mix.
    Finish();
    delete m_root;
    m_root = nullptr;
}

} // namespace QuarnAV
