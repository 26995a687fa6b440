/*
 * Compares the input with the block's format and extent and passes the item on when everything
 * matches. Otherwise MakeBlock creates a silent block and copies in the samples that overlap it.
 * The block range and the format fields must be set before Execute, as both paths depend on them.
 */
#include "Cmd/Audio/TerminateCmd.h"

#include "Cmd/Audio/AudioData.h"
#include "Cmd/Audio/AudioUtils.h"
#include "Cmd/Video/VideoSerial.h"
#include "Cmd/core/Pin.h"

#include "engine/formats/PCMFormat.h"
#include "engine/module/NotImplemented.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace QuarnAV::Cmd::Audio {

VN_IMPLEMENT_DYNCREATE_NAMED(CTerminateCmd, CEffectCmd, "QuarnAV::Cmd::Audio::CTerminateCmd")

void CTerminateCmd::Serialize(CArchive& ar)
{
    RefuseArchive(ar, _T("Cmd\\Audio\\TerminateCmd"), __LINE__, false);
}

void CTerminateCmd::CopyFrom(const CCmd& other)
{
    CEffectCmd::CopyFrom(other);
    if (const auto* terminate = dynamic_cast<const CTerminateCmd*>(&other)) {
        m_blockRange = terminate->m_blockRange;
        m_sampleRate = terminate->m_sampleRate;
        m_bitsPerSample = terminate->m_bitsPerSample;
        m_channels = terminate->m_channels;
    }
}

CmdResult CTerminateCmd::Execute()
{
    CAudioData* input = GetInputData(0);
    if (!input)
        return CmdResult::Failed;
    const CAudioFrame* frame = input->GetFrame();
    // These values only fill the variable when there is no frame; the buffer is null then, so the
    // comparison below cannot succeed on them.
    CPCMFormat format(44100, 16, 2);
    if (frame)
        frame->GetPCMFormat(format);
    const LONGLONG blockLength = m_blockRange.GetRight().Ticks() - m_blockRange.GetLeft().Ticks();
    // The length has to fit a LONG, whose largest value is 2147483647, because the frame's valid
    // range is made of LONGs.
    if (blockLength < 0 || blockLength > 0x7FFFFFFF) {
        ReportNotImplemented(_T("Cmd\\Audio\\TerminateCmd"), __LINE__);
        return CmdResult::Failed;
    }
    const LONG length = LONG(blockLength);
    const CAudioBuffer* buffer = frame ? frame->GetBuffer() : nullptr;
    // Format, layout, position and extent must all agree. A buffer of 1100 samples is rebuilt for
    // a block of 1024 even if its valid range is right, because the buffer itself must be exactly
    // as long as the block.
    if (buffer && format.GetSampleRate() == m_sampleRate && format.GetBitsPerSample() == m_bitsPerSample
        && format.GetChannelCount() == m_channels && buffer->GetChannelLayout() == AudioLayout_Interleaved
        && frame->GetDevicePos() == 0 && frame->GetValidRange().GetLeft() == 0
        && frame->GetValidRange().GetRight() == length && LONGLONG(buffer->GetSampleCount()) == length) {
        GetOutput(0)->SetData(input);
        return CmdResult::Done;
    }
    Kernel::CPtr<CAudioFrame> block;
    if (frame)
        block = MakeBlock(*frame, length);
    else {
        // An input item without a frame takes the same path and still yields a block of full
        // length in the output format.
        CAudioFrame empty;
        block = MakeBlock(empty, length);
    }
    if (!block) {
        ReportNotImplemented(_T("Cmd\\Audio\\TerminateCmd"), __LINE__);
        return CmdResult::Failed;
    }
    Kernel::CPtr<CAudioData> item(new CAudioData(block));
    GetOutput(0)->SetData(item);
    return CmdResult::Done;
}

Kernel::CPtr<CAudioFrame> CTerminateCmd::MakeBlock(const CAudioFrame& input, LONG length) const
{
    // Integer output only: 8 or 16 bits a sample.
    if ((m_bitsPerSample != 8 && m_bitsPerSample != 16) || m_channels < 1)
        return nullptr;
    Kernel::CPtr<CAudioBuffer> out(new (std::nothrow) CAudioBuffer);
    if (!out
        || !out->Create(DWORD(length), m_channels, AudioSampleDataType(m_bitsPerSample), AudioLayout_Interleaved, true))
        return nullptr;
    // Unsigned 8-bit silence is the middle value 128; 0 would be the lowest level.
    if (m_bitsPerSample == 8 && length > 0)
        std::memset(out->GetInterleavedData(0), 128, size_t(length) * out->GetFrameBytes());
    Kernel::CPtr<CAudioFrame> block(new (std::nothrow) CAudioFrame);
    if (!block)
        return nullptr;
    block->SetBuffer(out);
    block->SetValidRange(Kernel::CInterval<LONG>(0, length));
    block->SetDevicePos(0);
    block->SetSampleRate(m_sampleRate);

    // The input's valid samples go where they lie in the block, cut to it.
    const CAudioBuffer* in = input.GetBuffer();
    if (in && in->IsData()) {
        // Indices here count within the input buffer; adding the device position turns them into
        // block positions.
        const LONGLONG validStart = std::max<LONGLONG>(input.GetValidRange().GetLeft(), 0);
        const LONGLONG validEnd = std::min<LONGLONG>(input.GetValidRange().GetRight(), in->GetSampleCount());
        // With device position -100, 1024 valid samples and a block of 1000, from is 0 and to is
        // 924. Then count is 924 and source is 100, so the samples before the block are skipped.
        const LONGLONG from = std::max<LONGLONG>(input.GetDevicePos() + validStart, 0);
        const LONGLONG to = std::min<LONGLONG>(input.GetDevicePos() + validEnd, length);
        if (from < to) {
            const DWORD count = DWORD(to - from);
            const DWORD source = DWORD(from - input.GetDevicePos());
            // A channel pairing that matches neither branch leaves the block silent.
            if (in->GetChannelCount() == m_channels) {
                for (int c = 0; c < m_channels; ++c)
                    AudioUtils::Copy(*out, *in, c, c, DWORD(from), count, source, 1.0);
            } else if (m_channels == 1 && in->GetChannelCount() == 2) {
                // Summed in float and rounded once.
                CAudioBuffer mix;
                // The mix holds just the overlap, starting at index 0. So the input offset belongs
                // to the two additions and the block offset to the final copy.
                if (mix.Create(count, 1, AudioSample_Float32, AudioLayout_Planar, true)
                    && AudioUtils::Add(mix, *in, 0, 0, 0, count, source, 0.5)
                    && AudioUtils::Add(mix, *in, 0, 1, 0, count, source, 0.5))
                    AudioUtils::Copy(*out, mix, 0, 0, DWORD(from), count, 0, 1.0);
            }
        }
    }
    return block;
}

} // namespace QuarnAV::Cmd::Audio
