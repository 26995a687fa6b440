/*
 * Adds the samples of one audio frame to another through a gain matrix, optionally weighted by a
 * mask. Execute picks the destination first: input 0's own frame, or a float copy from FloatCopy
 * when that frame is shared. It then reduces the frames involved to block positions with
 * BlockSpan, intersects those spans, and turns the result back into buffer indexes for the sample
 * kernels. Block positions are the common coordinate, because the frames may start at different
 * device positions.
 */
#include "Cmd/Audio/Add.h"

#include "Cmd/Audio/AudioData.h"
#include "Cmd/Audio/AudioUtils.h"
#include "Cmd/Video/VideoSerial.h"
#include "Cmd/core/Pin.h"

#include "engine/module/NotImplemented.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace QuarnAV::Cmd::Audio {

VN_IMPLEMENT_DYNCREATE_NAMED(CAdd, CAudioCmd, "QuarnAV::Cmd::Audio::CAdd")

namespace {

// Block positions [first, second) a frame's valid samples cover, cut to what
// its buffer holds.
std::pair<LONGLONG, LONGLONG> BlockSpan(const CAudioFrame& frame)
{
    // With device position 100, valid range [10, 60) and 50 samples held, the span is [110, 150).
    // Without a buffer the held count is 0 and the span comes out empty.
    const CAudioBuffer* buffer = frame.GetBuffer();
    const LONGLONG held = buffer ? LONGLONG(buffer->GetSampleCount()) : 0;
    const LONGLONG start = std::max<LONGLONG>(frame.GetValidRange().GetLeft(), 0);
    const LONGLONG end = std::min<LONGLONG>(frame.GetValidRange().GetRight(), held);
    const LONGLONG origin = frame.GetDevicePos();
    // Raising the end to at least the start gives an empty span rather than a reversed one, so
    // lengths taken from it are not negative.
    return { origin + start, origin + std::max(start, end) };
}

// A private float copy of input 0's frame to add into.
Kernel::CPtr<CAudioFrame> FloatCopy(const CAudioFrame& base, int channels)
{
    const CAudioBuffer* in = base.GetBuffer();
    const auto [start, end] = BlockSpan(base);
    const LONGLONG length = end - start;
    Kernel::CPtr<CAudioBuffer> buffer(new (std::nothrow) CAudioBuffer);
    // The length is tested before it is narrowed to DWORD here and to LONG for the valid range
    // below.
    if (!buffer || length > 0x7FFFFFFF
        || !buffer->Create(DWORD(length), channels, AudioSample_Float32, AudioLayout_Planar, true))
        return nullptr;
    if (in && in->IsData() && length > 0)
        AudioUtils::ConvertBuffer(*buffer, *in, 0, DWORD(length), DWORD(start - base.GetDevicePos()), 1.0);
    Kernel::CPtr<CAudioFrame> frame(new (std::nothrow) CAudioFrame);
    if (!frame)
        return nullptr;
    frame->SetBuffer(buffer);
    frame->SetValidRange(Kernel::CInterval<LONG>(0, LONG(length)));
    // The copy starts at the first valid sample, so its device position moves to that sample's
    // block position. Its samples thus keep their place in the block although buffer index 0 now
    // means something else.
    frame->SetDevicePos(LONG(start));
    frame->SetSampleRate(base.GetSampleRate());
    return frame;
}

} // namespace

void CAdd::Serialize(CArchive& ar)
{
    RefuseArchive(ar, _T("Cmd\\Audio\\Add"), __LINE__, true);
}

void CAdd::CopyFrom(const CCmd& other)
{
    CAudioCmd::CopyFrom(other);
    if (const auto* add = dynamic_cast<const CAdd*>(&other)) {
        m_timeXForm = add->m_timeXForm;
        m_matrix = add->m_matrix;
    }
}

CmdResult CAdd::Execute()
{
    CAudioData* baseData = GetInputData(0);
    CAudioData* addedData = GetInputData(1);
    if (!baseData || !addedData || !baseData->GetFrame())
        return CmdResult::Failed;
    CAudioFrame* base = baseData->GetFrame();
    const CAudioFrame* added = addedData->GetFrame();
    const CAudioData* maskData = GetInputData(2);
    const CAudioFrame* mask = maskData ? maskData->GetFrame() : nullptr;

    Kernel::CPtr<CAudioData> output = baseData;
    // A second holder of the frame would see its samples change if the sum were written in place,
    // so the mix moves to a copy with one channel per matrix row.
    if (base->GetContextCount() > 1) {
        Kernel::CPtr<CAudioFrame> copy = FloatCopy(*base, m_matrix.GetRows());
        if (!copy)
            return CmdResult::Failed;
        output = new CAudioData(copy);
    }
    CAudioFrame* out = output->GetFrame();
    CAudioBuffer* outBuffer = out->GetBuffer();
    // A missing frame on input 1 is not a failure: nothing is added and the mix passes on as it
    // is.
    const CAudioBuffer* addedBuffer = added ? added->GetBuffer() : nullptr;

    if (!m_timeXForm.IsIdentity()) {
        ReportNotImplemented(_T("Cmd\\Audio\\Add"), __LINE__);
    } else if (outBuffer && addedBuffer && addedBuffer->IsData()) {
        // The positions both frames (and the mask, when there is one) cover.
        auto [from, to] = BlockSpan(*out);
        // If the mix covers [0, 1000) and the added frame [200, 1500), from is 200 and to is 1000,
        // so 800 samples are added.
        const auto addedSpan = BlockSpan(*added);
        from = std::max(from, addedSpan.first);
        to = std::min(to, addedSpan.second);
        const CAudioBuffer* maskBuffer = mask ? mask->GetBuffer() : nullptr;
        if (maskBuffer) {
            const auto maskSpan = BlockSpan(*mask);
            from = std::max(from, maskSpan.first);
            to = std::min(to, maskSpan.second);
        }
        const int rows = std::min(m_matrix.GetRows(), outBuffer->GetChannelCount());
        const int cols = std::min(m_matrix.GetCols(), addedBuffer->GetChannelCount());
        // A one-channel mask weights every matrix entry alike. Otherwise the mask holds a channel
        // per entry in row order, so output 1 fed from input 0 uses mask channel 2.
        const bool oneMask = maskBuffer && maskBuffer->GetChannelCount() == 1;
        for (int i = 0; i < rows && from < to; ++i)
            for (int j = 0; j < cols; ++j) {
                const double gain = m_matrix(i, j);
                if (std::abs(gain) <= AudioUtils::ZeroGain)
                    continue;
                // Each buffer index is the block position less that frame's own device position.
                // The destination's is read from out, since FloatCopy may have changed it.
                const DWORD at = DWORD(from - out->GetDevicePos());
                const DWORD count = DWORD(to - from);
                const DWORD read = DWORD(from - added->GetDevicePos());
                if (maskBuffer)
                    AudioUtils::MaskedAdd(*outBuffer, *addedBuffer, *maskBuffer, i, j, oneMask ? 0 : 2 * i + j, at,
                                          count, read, DWORD(from - mask->GetDevicePos()), gain);
                else
                    AudioUtils::Add(*outBuffer, *addedBuffer, i, j, at, count, read, gain);
            }
    }
    GetOutput(0)->SetData(output);
    return CmdResult::Done;
}

} // namespace QuarnAV::Cmd::Audio
