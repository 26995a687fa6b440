/*
 * Compares, orders and copies PCM layouts and converts them to the WAVEFORMATEX that Windows audio
 * calls take.
 */
#include "engine/formats/PCMFormat.h"

#include <tuple>

namespace QuarnAV {

CPCMFormat* CPCMFormat::Clone(const CPCMFormat* format)
{
    return format ? new CPCMFormat(*format) : nullptr;
}

bool CPCMFormat::operator==(const CPCMFormat& other) const
{
    return m_sampleRate == other.m_sampleRate && m_bitsPerSample == other.m_bitsPerSample
        && m_channels == other.m_channels;
}

// Rate decides first, then bits, then channels, so 44100/16/2 sorts before 48000/8/1.
bool CPCMFormat::operator<(const CPCMFormat& other) const
{
    return std::tie(m_sampleRate, m_bitsPerSample, m_channels)
        < std::tie(other.m_sampleRate, other.m_bitsPerSample, other.m_channels);
}

void CPCMFormat::FillWaveFormatEx(WAVEFORMATEX& format) const
{
    // Bytes of one sample across all channels, on which the byte rate below builds: 2 channels of
    // 16 bits give 4, and at 44100 Hz that makes 176400 bytes a second.
    WORD blockAlign = WORD(LONGLONG(m_channels) * m_bitsPerSample / 8);
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(m_channels);
    format.nSamplesPerSec = DWORD(m_sampleRate);
    format.nAvgBytesPerSec = DWORD(m_sampleRate) * blockAlign;
    format.nBlockAlign = blockAlign;
    format.wBitsPerSample = WORD(m_bitsPerSample);
    format.cbSize = 0;
}

CPCMFormat::operator WAVEFORMATEX() const
{
    WAVEFORMATEX format {};
    FillWaveFormatEx(format);
    return format;
}

bool CPCMFormat::CopyReadOnlyAttributes(const CPCMFormat& other)
{
    // The rate takes no part, so a difference in rate alone returns false.
    bool changed = m_bitsPerSample != other.m_bitsPerSample || m_channels != other.m_channels;
    m_bitsPerSample = other.m_bitsPerSample;
    m_channels = other.m_channels;
    return changed;
}

} // namespace QuarnAV
