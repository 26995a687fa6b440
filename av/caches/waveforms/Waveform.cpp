#include "caches/waveforms/Waveform.h"

#include <Kernel/DevicePainter.h>

#include <algorithm>
#include <cmath>

namespace QuarnAV {

namespace {

constexpr COLORREF kWaveformGrey = RGB(128, 128, 128);

// The runs of points a tile draws, each a move to its first point and lines
// to the others, handed to the device in one call with the tile's grey pen.
class CStrokes
{
public:
    void Start(int x, int y)
    {
        m_counts.push_back(0);
        Add(x, y);
    }
    void Add(int x, int y)
    {
        m_points.push_back(POINT { x, y });
        ++m_counts.back();
    }
    void Draw(CDC* dc) const
    {
        Kernel::CDevicePainter* painter = Kernel::GetDevicePainter();
        if (painter && !m_counts.empty())
            painter->DrawLines(dc, kWaveformGrey, m_points.data(), m_counts.data(), DWORD(m_counts.size()));
    }

private:
    std::vector<POINT> m_points;
    std::vector<DWORD> m_counts;
};

// One channel's band of the rectangle: its height and centre line.
struct Band
{
    int height;
    int centre;
};

Band BandOf(const CRect& rect, int channel, int channels)
{
    const int h = (rect.bottom - rect.top) / channels;
    const int top = rect.top + channel * h;
    return { h, top + h / 2 };
}

// Larger values lie higher; the divisions truncate toward zero.
int Row16(const Band& band, int value)
{
    return band.centre - int(LONGLONG(band.height) * value / 65536);
}

int Row8(const Band& band, int byte)
{
    return band.centre - int(LONGLONG(band.height) * (byte - 128) / 256);
}

// The sample positions a frame holds, start included, end excluded.
std::pair<LONGLONG, LONGLONG> SamplesOf(const CAudioFrame& frame)
{
    const CTRange& range = frame.GetLogicalRange();
    LONGLONG first = range.GetLeft().Ticks(), end = range.GetRight().Ticks();
    if (!range.IsClosedOnLeft())
        ++first;
    if (range.IsClosedOnRight())
        ++end;
    return { first, end };
}

} // namespace

std::pair<LONGLONG, LONGLONG> GetPixelSamples(LONGLONG pixel, double samplesPerPixel)
{
    return { LONGLONG(std::floor(double(pixel) * samplesPerPixel)),
             LONGLONG(std::ceil(double(pixel + 1) * samplesPerPixel)) };
}

CPeakWaveform::CPeakWaveform(LONGLONG firstPixel, int channelCount)
    : m_firstPixel(firstPixel), m_channels(size_t(std::max(channelCount, 0)))
{
}

void CPeakWaveform::SetChannel(int channel, const std::vector<short>& mins, const std::vector<short>& maxs)
{
    if (channel < 0 || size_t(channel) >= m_channels.size())
        return;
    m_channels[size_t(channel)] = { mins, maxs };
}

LONG CPeakWaveform::GetDataSize()
{
    size_t entries = 0;
    for (const auto& [mins, maxs] : m_channels)
        entries += mins.size() + maxs.size();
    return LONG(2 * entries);
}

void CPeakWaveform::Draw(CDC* dc, CRect rect, LONGLONG firstPixel)
{
    if (!dc || m_channels.empty())
        return;
    CStrokes strokes;
    const int channels = int(m_channels.size());
    const LONGLONG visibleEnd = firstPixel + (rect.right - rect.left);
    for (int c = 0; c < channels; ++c) {
        const auto& [mins, maxs] = m_channels[size_t(c)];
        // Columns of both vectors only: a channel set with unequal lengths
        // draws what the two have in common.
        const LONGLONG n = LONGLONG(std::min(mins.size(), maxs.size()));
        const LONGLONG from = std::max(m_firstPixel, firstPixel);
        const LONGLONG to = std::min(m_firstPixel + n, visibleEnd);
        if (to <= from)
            break;
        const Band band = BandOf(rect, c, channels);
        for (LONGLONG p = from; p < to; ++p) {
            const int x = int(rect.left + (p - firstPixel));
            const size_t i = size_t(p - m_firstPixel);
            strokes.Start(x, Row16(band, maxs[i]));
            // A line leaves out its end: one more row takes in the minimum.
            strokes.Add(x, Row16(band, mins[i]) + 1);
        }
    }
    strokes.Draw(dc);
}

CSampleWaveform::CSampleWaveform(double samplesPerPixel, int channelCount)
    : m_samplesPerPixel(samplesPerPixel), m_channelCount(channelCount)
{
}

void CSampleWaveform::SetFrames(const std::vector<CContextPtr<CAudioFrame>>& frames)
{
    // The copies take their holds before the old ones are let go.
    std::vector<CContextPtr<CAudioFrame>> held(frames);
    m_frames.swap(held);
}

LONG CSampleWaveform::GetDataSize()
{
    LONG bytes = 0;
    for (const CContextPtr<CAudioFrame>& frame : m_frames)
        if (frame)
            bytes += frame->GetDataSize();
    return bytes;
}

void CSampleWaveform::Draw(CDC* dc, CRect rect, LONGLONG firstPixel)
{
    if (!dc || m_channelCount <= 0 || !(m_samplesPerPixel > 0))
        return;
    CStrokes strokes;
    const LONGLONG width = rect.right - rect.left;
    const LONGLONG needFirst = LONGLONG(std::floor(double(firstPixel) * m_samplesPerPixel));
    const LONGLONG needEnd = LONGLONG(std::ceil(double(firstPixel + width) * m_samplesPerPixel));
    const double pixelsPerSample = 1.0 / m_samplesPerPixel;
    const auto column = [&](LONGLONG s) {
        return int(LONGLONG(std::floor(double(s) * pixelsPerSample + 0.5)) - firstPixel + rect.left);
    };
    for (int c = 0; c < m_channelCount; ++c) {
        const Band band = BandOf(rect, c, m_channelCount);
        for (const CContextPtr<CAudioFrame>& frame : m_frames) {
            const CAudioBuffer* buffer = frame ? frame->GetBuffer() : nullptr;
            if (!buffer || buffer->GetChannelLayout() != AudioLayout_Interleaved
                || buffer->GetChannelCount() != m_channelCount)
                continue;
            const int bits = buffer->GetBitsPerSample();
            if (bits != 8 && bits != 16)
                continue;
            const std::pair<LONGLONG, LONGLONG> held = SamplesOf(*frame);
            const LONGLONG frameFirst = held.first, frameEnd = held.second;
            const LONGLONG from = std::max(needFirst, frameFirst);
            const LONGLONG to = std::min(needEnd, frameEnd);
            if (to <= from)
                continue;
            // The last position drawn: the one at the needed end while the
            // frame holds it, so the line reaches the rectangle's right edge.
            const LONGLONG last = std::min(needEnd, frameEnd - 1);
            const LONGLONG stored = LONGLONG(buffer->GetSampleCount());
            const auto row = [&](LONGLONG s) {
                const BYTE* at = buffer->GetInterleavedData(DWORD(s - frameFirst));
                if (bits == 16) {
                    const auto* sample = reinterpret_cast<const short*>(at) + c;
                    return Row16(band, *sample);
                }
                return Row8(band, at[c]);
            };
            // Positions past the buffer's own samples are not read.
            if (from - frameFirst >= stored)
                continue;
            strokes.Start(column(from), row(from));
            for (LONGLONG s = from + 1; s <= last && s - frameFirst < stored; ++s)
                strokes.Add(column(s), row(s));
        }
    }
    strokes.Draw(dc);
}

} // namespace QuarnAV
