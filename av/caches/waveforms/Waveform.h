// Waveform tiles: what a timeline display draws for the sound of a media file.
// A peak tile holds the smallest and largest sample of each pixel column and
// channel; a sample tile holds the decoded frames and draws every sample as a
// point of a line, for scales of one sample a column or fewer. A tile is filled
// completely before it is shared, and only read afterwards.
#pragma once

#include "engine/frames/AudioFrame.h"
#include "engine/frames/ContextPtr.h"

#include <Kernel/RefCount.h>

#include <atltypes.h>

#include <utility>
#include <vector>

class CDC;

namespace QuarnAV {

// The samples a pixel column covers at a scale: from floor(pixel × scale) to
// ceil((pixel + 1) × scale), end excluded.
std::pair<LONGLONG, LONGLONG> GetPixelSamples(LONGLONG pixel, double samplesPerPixel);

class CWaveform : public Kernel::CRefCount
{
public:
    ~CWaveform() override = default;
    // Draws the tile into the rectangle, whose left edge shows the pixel column
    // firstPixel of the tile's pixel space. The device context's pen is as it
    // was afterwards; only its current position changes.
    virtual void Draw(CDC* dc, CRect rect, LONGLONG firstPixel) = 0;
    // The bytes the tile holds, as the waveform cache counts them.
    virtual LONG GetDataSize() = 0;
};

class CPeakWaveform : public CWaveform
{
public:
    // Entry 0 of every channel describes pixel column firstPixel.
    CPeakWaveform(LONGLONG firstPixel, int channelCount);

    void SetChannel(int channel, const std::vector<short>& mins, const std::vector<short>& maxs);
    LONGLONG GetFirstPixel() const { return m_firstPixel; }
    int GetChannelCount() const { return int(m_channels.size()); }
    const std::vector<short>& GetMins(int channel) const { return m_channels[size_t(channel)].first; }
    const std::vector<short>& GetMaxs(int channel) const { return m_channels[size_t(channel)].second; }

    void Draw(CDC* dc, CRect rect, LONGLONG firstPixel) override;
    LONG GetDataSize() override;

private:
    LONGLONG m_firstPixel;
    std::vector<std::pair<std::vector<short>, std::vector<short>>> m_channels;
};

class CSampleWaveform : public CWaveform
{
public:
    CSampleWaveform(double samplesPerPixel, int channelCount);

    // The tile holds its own reference and context count on each frame.
    void SetFrames(const std::vector<CContextPtr<CAudioFrame>>& frames);

    void Draw(CDC* dc, CRect rect, LONGLONG firstPixel) override;
    LONG GetDataSize() override;

private:
    double m_samplesPerPixel;
    int m_channelCount;
    std::vector<CContextPtr<CAudioFrame>> m_frames;
};

} // namespace QuarnAV
