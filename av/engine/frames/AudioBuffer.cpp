/*
 * Holds audio samples either in one interleaved block or in one float block per channel, through
 * counted references. Create records the description and allocates for the chosen layout; the
 * accessors then turn channel and sample numbers into pointers, or null where layout or position
 * does not fit. Copying a buffer shares its blocks, whereas Clone and Fresh start from such a copy
 * and call Create to give it its own.
 */
#include "engine/frames/AudioBuffer.h"

#include "engine/memory/GlobalAllocator.h"

#include <cstring>
#include <new>

namespace QuarnAV {

namespace {
// What one block can hold: its size and header are 32-bit.
constexpr ULONGLONG LargestBlock = 0xFFFFFFFFull - CMemBlock::HeaderSize;
} // namespace

CAudioBuffer::CAudioBuffer(CMemAllocator* allocator) : m_allocator(allocator ? allocator : GetGlobalAllocator()) {}

// The base is built anew, so the copy starts its own reference count. Samples written through one
// buffer show in the other.
CAudioBuffer::CAudioBuffer(const CAudioBuffer& other)
    : Kernel::CRefCount(), m_allocator(other.m_allocator), m_channels(other.m_channels), m_type(other.m_type),
      m_layout(other.m_layout), m_channelBlocks(other.m_channelBlocks), m_interleaved(other.m_interleaved),
      m_samples(other.m_samples)
{
}

// Member by member: the holding pointers take their reference on each new
// block before they release the old one, and the base keeps its own count.
CAudioBuffer& CAudioBuffer::operator=(const CAudioBuffer& other) = default;

bool CAudioBuffer::Create(DWORD samples, int channels, AudioSampleDataType type, AudioChannelLayout layout, bool zero)
{
    m_layout = layout;
    m_type = type;
    m_channels = channels;
    m_samples = samples;
    if (channels < 0)
        return false;
    // The low byte of the type serves as bits per sample: 48000 samples of 16 bits on 2 channels
    // take 48000 * 16 * 2 / 8 = 192000 bytes.
    if (layout == AudioLayout_Interleaved) {
        // In 64 bits: a large request fails instead of wrapping to a small block.
        const ULONGLONG bytes = ULONGLONG(samples) * ULONGLONG(type & 0xFF) * ULONGLONG(channels) / 8;
        m_channelBlocks.clear();
        if (bytes > LargestBlock) {
            m_interleaved.Reset();
            return false;
        }
        return m_allocator->AllocBlock(m_interleaved, DWORD(bytes), zero);
    }
    if (layout == AudioLayout_Planar && type == AudioSample_Float32) {
        const ULONGLONG bytes = ULONGLONG(samples) * sizeof(float);
        m_interleaved.Reset();
        m_channelBlocks.resize(size_t(channels));
        // After the first failure the remaining entries are emptied, so a false result can leave
        // leading channels with blocks and the rest null. A size above LargestBlock empties them
        // all.
        bool complete = bytes <= LargestBlock;
        for (CMemBlockPtr& block : m_channelBlocks) {
            if (!complete || !m_allocator->AllocBlock(block, DWORD(bytes), zero)) {
                block.Reset();
                complete = false;
            }
        }
        return complete;
    }
    return false;
}

void CAudioBuffer::Destroy()
{
    // Gives up this buffer's references only; type, layout and allocator are kept.
    m_channelBlocks.clear();
    m_interleaved.Reset();
    m_channels = 0;
    m_samples = 0;
}

CAudioBuffer* CAudioBuffer::Clone() const
{
    auto* copy = new (std::nothrow) CAudioBuffer(*this);
    if (!copy || !IsData())
        return copy;
    // New blocks must replace the shared ones before the copying below, or each block would be
    // copied onto itself.
    if (!copy->Create(m_samples, m_channels, m_type, m_layout, true)) {
        delete copy;
        return nullptr;
    }
    for (size_t c = 0; c < m_channelBlocks.size(); ++c)
        if (m_channelBlocks[c] && copy->m_channelBlocks[c])
            std::memcpy(copy->m_channelBlocks[c]->GetData(), m_channelBlocks[c]->GetData(),
                        m_channelBlocks[c]->GetSize());
    if (m_interleaved && copy->m_interleaved)
        std::memcpy(copy->m_interleaved->GetData(), m_interleaved->GetData(), m_interleaved->GetSize());
    return copy;
}

// Gives a buffer of the same kind for another number of samples. Zeroing is not requested, so the
// caller must fill it before reading. When IsData is false the result is a plain copy with the
// source's sample count.
CAudioBuffer* CAudioBuffer::Fresh(DWORD samples) const
{
    auto* fresh = new (std::nothrow) CAudioBuffer(*this);
    if (fresh && IsData() && !fresh->Create(samples, m_channels, m_type, m_layout, false)) {
        delete fresh;
        return nullptr;
    }
    return fresh;
}

// Counted in samples, not bytes: the step from one sample of a channel to its next, which is 2 for
// interleaved stereo.
int CAudioBuffer::GetSampleStride() const
{
    switch (m_layout) {
    case AudioLayout_Interleaved:
        return m_channels;
    case AudioLayout_Planar:
        return 1;
    default:
        return 0;
    }
}

const BYTE* CAudioBuffer::GetInterleavedData(DWORD sample) const
{
    // A sample equal to m_samples passes and gives the end position, which must not be read.
    if (!m_interleaved || sample > m_samples)
        return nullptr;
    return m_interleaved->GetData() + ULONGLONG(sample) * GetFrameBytes();
}

// The writable overloads run the const version and cast its result, so the checks exist in one
// place.
BYTE* CAudioBuffer::GetInterleavedData(DWORD sample)
{
    return const_cast<BYTE*>(static_cast<const CAudioBuffer*>(this)->GetInterleavedData(sample));
}

DWORD CAudioBuffer::GetInterleavedByteCount(DWORD sample) const
{
    if (!m_interleaved)
        return 0;
    // With 4-byte frames in a 1000-byte block, sample 100 leaves 600 bytes and sample 250 leaves
    // 0. Testing first keeps the unsigned subtraction from wrapping.
    const ULONGLONG offset = ULONGLONG(sample) * GetFrameBytes();
    return offset >= m_interleaved->GetSize() ? 0 : DWORD(m_interleaved->GetSize() - offset);
}

const BYTE* CAudioBuffer::GetData(int channel, DWORD sample) const
{
    if (channel < 0 || channel >= m_channels || sample > m_samples)
        return nullptr;
    // In interleaved 16-bit stereo, channel 1 of sample 10 lies at byte 10 * 4 + 1 * 2 = 42. A
    // planar channel has its own block, so only the sample number counts.
    const ULONGLONG bytesPerSample = ULONGLONG(GetBitsPerSample() / 8);
    if (m_layout == AudioLayout_Interleaved)
        return m_interleaved ? m_interleaved->GetData() + ULONGLONG(sample) * GetFrameBytes() + channel * bytesPerSample
                             : nullptr;
    if (m_layout == AudioLayout_Planar) {
        const BYTE* data = GetChannelData(channel);
        return data ? data + sample * bytesPerSample : nullptr;
    }
    return nullptr;
}

BYTE* CAudioBuffer::GetData(int channel, DWORD sample)
{
    return const_cast<BYTE*>(static_cast<const CAudioBuffer*>(this)->GetData(channel, sample));
}

const short* CAudioBuffer::GetData16i(int channel, DWORD sample) const
{
    if (m_layout != AudioLayout_Interleaved || !m_interleaved || channel < 0 || channel >= m_channels
        || sample > m_samples)
        return nullptr;
    // The arithmetic is in shorts, so the block must hold 16-bit samples: channel 1 of stereo
    // sample 10 is index 1 + 10 * 2 = 21.
    return reinterpret_cast<const short*>(m_interleaved->GetData()) + channel + ULONGLONG(sample) * m_channels;
}

short* CAudioBuffer::GetData16i(int channel, DWORD sample)
{
    return const_cast<short*>(static_cast<const CAudioBuffer*>(this)->GetData16i(channel, sample));
}

const float* CAudioBuffer::GetDataFloat(int channel, DWORD sample) const
{
    // The type needs no test, as Create allocates planar blocks for AudioSample_Float32 only;
    // GetChannelData checks the channel.
    if (m_layout != AudioLayout_Planar || sample > m_samples)
        return nullptr;
    const BYTE* data = GetChannelData(channel);
    return data ? reinterpret_cast<const float*>(data) + sample : nullptr;
}

float* CAudioBuffer::GetDataFloat(int channel, DWORD sample)
{
    return const_cast<float*>(static_cast<const CAudioBuffer*>(this)->GetDataFloat(channel, sample));
}

const BYTE* CAudioBuffer::GetChannelData(int channel) const
{
    if (channel < 0 || size_t(channel) >= m_channelBlocks.size() || !m_channelBlocks[size_t(channel)])
        return nullptr;
    return m_channelBlocks[size_t(channel)]->GetData();
}

BYTE* CAudioBuffer::GetChannelData(int channel)
{
    return const_cast<BYTE*>(static_cast<const CAudioBuffer*>(this)->GetChannelData(channel));
}

LONG CAudioBuffer::GetDataSize() const
{
    ULONGLONG size = m_interleaved ? m_interleaved->GetSize() : 0;
    for (const CMemBlockPtr& block : m_channelBlocks)
        if (block)
            size += block->GetSize();
    // Summed in 64 bits and capped to fit a LONG: two blocks of 0x60000000 bytes make 0xC0000000
    // and return 0x7FFFFFFF.
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : LONG(size);
}

} // namespace QuarnAV
