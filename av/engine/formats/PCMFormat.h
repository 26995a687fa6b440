// The sample layout of an uncompressed audio stream.
#pragma once

#include "engine/base/EngineForward.h"

#include <mmreg.h>

namespace QuarnAV {

class CPCMFormat
{
public:
    CPCMFormat() = default;
    CPCMFormat(LONG sampleRate, LONG bitsPerSample, LONG channels)
        : m_sampleRate(sampleRate), m_bitsPerSample(bitsPerSample), m_channels(channels) {}

    // A new copy; null for null.
    static CPCMFormat* Clone(const CPCMFormat* format);
    CPCMFormat* Clone() const { return Clone(this); }

    LONG GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(LONG rate) { m_sampleRate = rate; }
    LONG GetBitsPerSample() const { return m_bitsPerSample; }
    void SetBitsPerSample(LONG bits) { m_bitsPerSample = bits; }
    LONG GetChannelCount() const { return m_channels; }
    void SetChannelCount(LONG channels) { m_channels = channels; }

    bool operator==(const CPCMFormat& other) const;
    bool operator!=(const CPCMFormat& other) const { return !(*this == other); }
    bool operator<(const CPCMFormat& other) const;
    DWORD GetHash() const { return DWORD(m_sampleRate ^ m_bitsPerSample ^ m_channels); }

    void FillWaveFormatEx(WAVEFORMATEX& format) const;
    operator WAVEFORMATEX() const;

    // Takes the other format's layout but keeps this rate; true when anything changed.
    bool CopyReadOnlyAttributes(const CPCMFormat& other);

    void Serialize(CArchive& ar);

private:
    LONG m_sampleRate { 44100 };
    LONG m_bitsPerSample { 16 };
    LONG m_channels { 2 };
};

} // namespace QuarnAV
