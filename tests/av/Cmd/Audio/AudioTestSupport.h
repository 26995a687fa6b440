// What the audio command tests share: buffers and frames filled from lists of
// samples, envelopes that are lines over sample offsets, and a sink that keeps
// the engine's messages.
#pragma once

#include "Cmd/Audio/AudioData.h"
#include "Cmd/core/Cmd.h"
#include "Cmd/core/Pin.h"

#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/module/MessageSink.h"
#include "records/Envelope.h"

#include "../../KeptMessages.h"

#include <Kernel/Ptr.h>

#include <memory>
#include <mutex>
#include <vector>

namespace AudioTest {

using namespace QuarnAV;
using namespace QuarnAV::Cmd;
using namespace QuarnAV::Cmd::Audio;

// Sample positions [start, end) as a range.
inline CTRange Samples(LONGLONG start, LONGLONG end)
{
    return CTRange(CTPos(start), CTPos(end), true, false);
}

// Planar float: one list per channel, all of one length.
inline Kernel::CPtr<CAudioBuffer> FloatBuffer(const std::vector<std::vector<float>>& channels)
{
    Kernel::CPtr<CAudioBuffer> b(new CAudioBuffer);
    const DWORD n = channels.empty() ? 0 : DWORD(channels[0].size());
    b->Create(n, int(channels.size()), AudioSample_Float32, AudioLayout_Planar, true);
    for (size_t c = 0; c < channels.size(); ++c)
        for (DWORD i = 0; i < n; ++i)
            *b->GetDataFloat(int(c), i) = channels[c][i];
    return b;
}

// Interleaved 16-bit: one list per channel.
inline Kernel::CPtr<CAudioBuffer> Int16Buffer(const std::vector<std::vector<short>>& channels)
{
    Kernel::CPtr<CAudioBuffer> b(new CAudioBuffer);
    const DWORD n = channels.empty() ? 0 : DWORD(channels[0].size());
    b->Create(n, int(channels.size()), AudioSample_Int16, AudioLayout_Interleaved, true);
    for (size_t c = 0; c < channels.size(); ++c)
        for (DWORD i = 0; i < n; ++i)
            *b->GetData16i(int(c), i) = channels[c][i];
    return b;
}

inline Kernel::CPtr<CAudioBuffer> UInt8Buffer(const std::vector<std::vector<BYTE>>& channels)
{
    Kernel::CPtr<CAudioBuffer> b(new CAudioBuffer);
    const DWORD n = channels.empty() ? 0 : DWORD(channels[0].size());
    b->Create(n, int(channels.size()), AudioSample_UInt8, AudioLayout_Interleaved, true);
    for (size_t c = 0; c < channels.size(); ++c)
        for (DWORD i = 0; i < n; ++i)
            *b->GetData(int(c), i) = channels[c][i];
    return b;
}

inline float F(const CAudioBuffer& b, int c, DWORD i)
{
    return *b.GetDataFloat(c, i);
}

inline short S(const CAudioBuffer& b, int c, DWORD i)
{
    return *b.GetData16i(c, i);
}

inline BYTE U8(const CAudioBuffer& b, int c, DWORD i)
{
    return *b.GetData(c, i);
}

// A frame over the whole buffer at a device position.
inline Kernel::CPtr<CAudioFrame> FrameOf(CAudioBuffer* buffer, LONG devicePos = 0, int rate = 44100)
{
    Kernel::CPtr<CAudioFrame> f(new CAudioFrame);
    f->SetBuffer(buffer);
    f->SetValidRange(Kernel::CInterval<LONG>(0, LONG(buffer ? buffer->GetSampleCount() : 0)));
    f->SetDevicePos(devicePos);
    f->SetSampleRate(rate);
    return f;
}

// Puts a frame on a command's input as the graph would: one data item holding it.
inline void Feed(CCmd& cmd, int input, CAudioFrame* frame)
{
    Kernel::CPtr<CAudioData> item(new CAudioData(frame));
    cmd.GetInput(input)->SetData(item);
}

inline CAudioFrame* OutputFrame(const CCmd& cmd, int output = 0)
{
    auto* data = dynamic_cast<CAudioData*>(cmd.GetOutput(output)->GetData());
    return data ? data->GetFrame() : nullptr;
}

// a + b t over sample offsets t; constant when b is 0.
class CLineEnvelope : public CEnvelope<double>
{
public:
    CLineEnvelope(double a, double b) : m_a(a), m_b(b) {}
    double Evaluate(const CTPos& x) const override { return m_a + m_b * double(x.Ticks()); }
    CLineEnvelope* Clone() const override { return new CLineEnvelope(*this); }
    CLineEnvelope* Extract(const CTimeXForm&, const CTRange&) const override { return Clone(); }
    bool IsConstant(const CTRange&, double& value) const override
    {
        if (m_b != 0.0)
            return false;
        value = m_a;
        return true;
    }
    void Serialize(CArchive&) override {}

private:
    double m_a;
    double m_b;
};

using AVTest::CKeptMessages;
using AVTest::MessageScope;

} // namespace AudioTest
