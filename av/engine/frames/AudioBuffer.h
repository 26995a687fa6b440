// A block of samples: interleaved integer samples as files and devices deliver
// them (one block, one sample of every channel per sample time), or the
// engine's internal form, one block of 32-bit floats per channel. The memory
// comes from a sample-memory allocator and is shared between copies.
#pragma once

#include "engine/memory/MemAllocator.h"

#include <Kernel/RefCount.h>

#include <vector>

namespace QuarnAV {

// The low byte is the bits per sample; 0x8000 marks floating point.
enum AudioSampleDataType : LONG {
    AudioSample_UInt8 = 8, // unsigned, silence at 128
    AudioSample_Int16 = 16,
    AudioSample_Float32 = 0x8020,
};

enum AudioChannelLayout : LONG {
    AudioLayout_Planar = 0,
    AudioLayout_Interleaved = 1,
};

class CAudioBuffer : public Kernel::CRefCount
{
public:
    // On the global allocator when given none.
    explicit CAudioBuffer(CMemAllocator* allocator = nullptr);
    // Shares the memory: the copy holds further references on the same blocks.
    CAudioBuffer(const CAudioBuffer& other);
    // Takes the other buffer's value: both then share its blocks (each new
    // block referenced before an old one is let go, so assigning a buffer
    // that shares blocks with this one, or itself, is safe). The reference
    // count is not part of the value and stays.
    CAudioBuffer& operator=(const CAudioBuffer& other);
    ~CAudioBuffer() override = default;

    // Stores the four values and makes new memory for them, replacing the old.
    // False for planar integer samples or an unknown layout (nothing allocated),
    // for a byte count beyond 32 bits, and when the allocator has no memory.
    bool Create(DWORD samples, int channels, AudioSampleDataType type, AudioChannelLayout layout, bool zero);
    // Lets go of the memory; channel and sample counts become 0.
    void Destroy();
    // New buffers (reference count 0): with a copy of the samples, or with new,
    // uncleared memory for the given number of samples. Null when memory cannot
    // be had.
    CAudioBuffer* Clone() const;
    CAudioBuffer* Fresh(DWORD samples) const;

    CMemAllocator* GetAlloc() const { return m_allocator; }
    int GetChannelCount() const { return m_channels; }
    DWORD GetSampleCount() const { return m_samples; }
    AudioSampleDataType GetSampleDataType() const { return m_type; }
    AudioChannelLayout GetChannelLayout() const { return m_layout; }
    int GetBitsPerSample() const { return int(m_type & 0xFF); }
    bool IsInternal() const { return m_type == AudioSample_Float32 && m_layout == AudioLayout_Planar; }
    bool IsData() const { return m_channels > 0 && m_samples != 0; }
    // Samples from one sample of a channel to the next: the channel count
    // interleaved, 1 planar.
    int GetSampleStride() const;
    // The bytes of one sample time in interleaved layout.
    DWORD GetFrameBytes() const { return DWORD(GetBitsPerSample()) * DWORD(m_channels > 0 ? m_channels : 0) / 8; }

    // Addresses within the buffer's memory; null for a layout, channel or sample
    // index the buffer does not have.
    const BYTE* GetInterleavedData(DWORD sample) const;
    BYTE* GetInterleavedData(DWORD sample);
    DWORD GetInterleavedByteCount(DWORD sample) const;
    const BYTE* GetData(int channel, DWORD sample) const;
    BYTE* GetData(int channel, DWORD sample);
    const short* GetData16i(int channel, DWORD sample) const;
    short* GetData16i(int channel, DWORD sample);
    const float* GetDataFloat(int channel, DWORD sample) const;
    float* GetDataFloat(int channel, DWORD sample);
    const BYTE* GetChannelData(int channel) const;
    BYTE* GetChannelData(int channel);
    // All the bytes the buffer's blocks hold.
    LONG GetDataSize() const;

private:
    CMemAllocator* m_allocator;
    int m_channels { 0 };
    AudioSampleDataType m_type { AudioSample_Float32 };
    AudioChannelLayout m_layout { AudioLayout_Planar };
    std::vector<CMemBlockPtr> m_channelBlocks;
    CMemBlockPtr m_interleaved;
    DWORD m_samples { 0 };
};

} // namespace QuarnAV
