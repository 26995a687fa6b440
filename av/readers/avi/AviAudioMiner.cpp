/*
 * Serves requests for PCM samples from an AVI audio stream. Serve checks the target and the
 * format, lets LocateSample move the reader's place to the chunk that holds the first sample, then
 * copies chunk by chunk into a new interleaved buffer. The place, a chunk number with its first
 * sample, is shared by both methods and belongs to m_currentStream, so it is reset when the stream
 * changes. Each way out of Serve goes through Deliver, with a null frame on failure.
 */
#include "readers/avi/AviAudioMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/avi/AviAudioStream.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"

#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"

#include <algorithm>
#include <cstring>

namespace QuarnAV {

namespace {

CMiner* CreateAviAudioMiner(CMineThread* owner, CBitmapAllocator*)
{
    return new CAviAudioMiner(owner);
}

// The comma yields true whatever Register answers; the variable exists so that the registration
// runs during static initialization.
const bool aviAudioMinerRegistered =
    (CMinerFactory::Register(MINE_REQUEST_AUDIO, Miner_Avi, &CreateAviAudioMiner), true);

constexpr WORD FormatTagPCM = 1;

} // namespace

// Counts whole samples per chunk from the index sizes, backward or forward from the current place.
// The place is written only on success, so a failed search leaves it as it was.
bool CAviAudioMiner::LocateSample(LONGLONG s, DWORD sampleSize)
{
    if (sampleSize == 0)
        return false;
    LONG c = LONG(m_chunkNumber);
    LONGLONG first = m_chunkFirstSample;
    if (s < first) {
        // With the place at sample 10000, a request for 4000 counts forward from chunk 0, while
        // one for 7000 walks back chunk by chunk.
        if (s < first / 2) {
            // Nearer the start than the place: counting from chunk 0 reads fewer sizes.
            c = 0;
            first = 0;
        } else {
            while (c > 0) {
                DWORD size = 0;
                if (!m_file.GetFrameSize(m_currentStream, c - 1, size))
                    return false;
                --c;
                first -= size / sampleSize;
                if (s >= first) {
                    m_chunkNumber = DWORD(c);
                    m_chunkFirstSample = first;
                    return true;
                }
            }
            return false;
        }
    }
    for (;;) {
        DWORD size = 0;
        if (!m_file.GetFrameSize(m_currentStream, c, size))
            return false;
        const LONGLONG next = first + size / sampleSize;
        if (s < next) {
            m_chunkNumber = DWORD(c);
            m_chunkFirstSample = first;
            return true;
        }
        // The index bounds the chunk numbers: the last one fails the size above.
        ++c;
        first = next;
    }
}

void CAviAudioMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    if (request->GetTarget().GetType() != MINE_REQUEST_AUDIO)
        return Deliver(request, E_FAIL, nullptr, none);
    const auto& target = static_cast<const CAudioRequestTarget&>(request->GetTarget());
    const HRESULT opened = OpenTarget(target);
    if (FAILED(opened))
        return Deliver(request, opened, nullptr, none);

    const auto* stream = dynamic_cast<const CAviAudioStream*>(m_file.GetStream(target.GetStream()));
    if (!stream || stream->GetFormatSize() < CAviAudioStream::MinFormatSize)
        return Deliver(request, E_FAIL, nullptr, none);
    const BYTE* format = stream->GetFormat();
    if (WORD(format[0] | format[1] << 8) != FormatTagPCM)
        return Deliver(request, E_FAIL, nullptr, none);
    if (target.GetStream() != m_currentStream) {
        m_chunkNumber = 0;
        m_chunkFirstSample = 0;
        m_currentStream = target.GetStream();
    }

    const DWORD sampleSize = stream->GetSampleSize();
    const LONGLONG start = target.GetRange().GetLeft().GetSamples();
    const LONGLONG end = target.GetRange().GetRight().GetSamples();
    // A start before the stream would copy from before the chunk.
    if (start < 0 || end <= start || end - start > 0x7FFFFFFF)
        return Deliver(request, E_FAIL, nullptr, none);
    if (!LocateSample(start, sampleSize))
        return Deliver(request, E_FAIL, nullptr, none);

    const CPCMFormat& pcm = target.GetStreamInfo().GetPCMFormat();
    const int bits = pcm.GetBitsPerSample();
    const int channels = pcm.GetChannelCount();
    if (bits != 8 && bits != 12 && bits != 16)
        return Deliver(request, E_FAIL, nullptr, none);
    // The length was checked to lie between 1 and 0x7FFFFFFF, so it fits here and the samples
    // written later fit a LONG.
    const DWORD count = DWORD(end - start);
    Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    frame->SetBuffer(buffer.Get());
    if (!buffer->Create(count, channels, AudioSampleDataType(bits), AudioLayout_Interleaved, true))
        return Deliver(request, E_FAIL, nullptr, none);

    const LONGLONG length = stream->GetLength();
    if (m_chunkFirstSample >= length)
        return Deliver(request, E_FAIL, nullptr, none);
    const ULONGLONG frameBytes = ULONGLONG(channels) * ULONGLONG(bits) / 8;
    DWORD written = 0;
    // Applies to the first chunk only. If that chunk begins at sample 1000 and holds 500, a start
    // of 1200 skips 200 and takes up to 300; the next chunk is read from its beginning.
    LONGLONG skip = start - m_chunkFirstSample;
    while (written < count) {
        if (!ReadChunk(m_currentStream, LONG(m_chunkNumber)))
            break;
        const LONGLONG n = GetChunkSize() / sampleSize;
        if (skip > n)
            break;
        LONGLONG take = std::min<LONGLONG>(n - skip, LONGLONG(count - written));
        // A header whose sample size is smaller than the samples the description
        // claims must not take the copy past the chunk.
        const ULONGLONG from = ULONGLONG(skip) * frameBytes;
        // For a 1000-byte chunk with a header sample size of 2 but 4 bytes per sample here, n is
        // 500 and the copy would need 2000 bytes, so take drops to 250.
        if (frameBytes && from + ULONGLONG(take) * frameBytes > GetChunkSize())
            take = from >= GetChunkSize() ? 0 : LONGLONG((GetChunkSize() - from) / frameBytes);
        if (take > 0)
            std::memcpy(buffer->GetInterleavedData(written), GetChunkBuffer() + from, size_t(ULONGLONG(take) * frameBytes));
        written += DWORD(take);
        // The place moves past the whole chunk even when the request ended inside it; LocateSample
        // goes back for a following request that starts there.
        ++m_chunkNumber;
        m_chunkFirstSample += n;
        skip = 0;
        if (m_chunkFirstSample >= length)
            break;
    }
    if (written == 0)
        return Deliver(request, E_FAIL, nullptr, none);
    frame->SetSampleRate(int(pcm.GetSampleRate()));
    // A read that stopped early is still delivered, so both ranges are cut to the samples written,
    // not the count asked for.
    frame->SetLogicalRange(CTRange(CTPos(start), CTPos(start + written)));
    frame->SetValidRange(Kernel::CInterval<LONG>(0, LONG(written)));
    Deliver(request, S_OK, frame.Get(), none);
}

} // namespace QuarnAV
