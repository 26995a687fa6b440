/*
 * Builds a buffer of silence in the format its public fields describe and hands it out as a frame
 * that is valid from 0 to m_length at device position 0. Nothing is kept between calls, so each
 * Produce makes a new buffer from the current fields.
 */
#include "Cmd/Audio/NullSource.h"

#include "Cmd/Video/VideoSerial.h"

#include "engine/frames/AudioFrame.h"

#include <algorithm>
#include <new>

namespace QuarnAV::Cmd::Audio {

VN_IMPLEMENT_DYNCREATE_NAMED(CNullSource, CSourceCmd, "QuarnAV::Cmd::Audio::CNullSource")

void CNullSource::Serialize(CArchive& ar)
{
    RefuseArchive(ar, _T("Cmd\\Audio\\NullSource"), __LINE__, false);
}

void CNullSource::CopyFrom(const CCmd& other)
{
    CSourceCmd::CopyFrom(other);
    if (const auto* source = dynamic_cast<const CNullSource*>(&other)) {
        m_length = source->m_length;
        m_sampleRate = source->m_sampleRate;
        m_bitsPerSample = source->m_bitsPerSample;
        m_channels = source->m_channels;
        m_float = source->m_float;
    }
}

CmdResult CNullSource::Produce(Kernel::CPtr<CAudioFrame>& out)
{
    // A negative length would become a huge count in the cast to DWORD below: -1 turns into
    // 4294967295. Zero is let through.
    if (m_length < 0 || m_channels < 0)
        return CmdResult::Failed;
    Kernel::CPtr<CAudioBuffer> buffer(new (std::nothrow) CAudioBuffer);
    if (!buffer)
        return CmdResult::Failed;
    // Silence is 128 in unsigned 8-bit samples, 0 in every other kind.
    const bool unsigned8 = !m_float && m_bitsPerSample == 8;
    // For float samples m_bitsPerSample is ignored.
    const bool made = m_float ? buffer->Create(DWORD(m_length), m_channels, AudioSample_Float32, AudioLayout_Planar, true)
                              : buffer->Create(DWORD(m_length), m_channels, AudioSampleDataType(m_bitsPerSample),
                                               AudioLayout_Interleaved, !unsigned8);
    if (!made)
        return CmdResult::Failed;
    // The size is in bytes over all channels: 1000 samples of 8-bit stereo take 2000.
    if (unsigned8 && m_length > 0)
        if (BYTE* data = buffer->GetInterleavedData(0))
            std::fill(data, data + size_t(m_length) * size_t(buffer->GetFrameBytes()), BYTE(128));
    out = new (std::nothrow) CAudioFrame;
    if (!out)
        return CmdResult::Failed;
    out->SetBuffer(buffer);
    out->SetValidRange(Kernel::CInterval<LONG>(0, m_length));
    out->SetDevicePos(0);
    out->SetSampleRate(m_sampleRate);
    return CmdResult::Done;
}

} // namespace QuarnAV::Cmd::Audio
