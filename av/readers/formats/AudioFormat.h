// A format description of sound: channel counts, bit depths and sample
// frequencies besides the bitrates.
#pragma once

#include "readers/formats/MediaFormat.h"

namespace QuarnAV {

// Describes sound by sets of accepted or deliverable values, adding three sets to the bitrates of
// the base class. The base keeps the validity bits and asks the virtual GetSupportedMembers which
// of them count for this kind. Filling a set leaves its bit alone, so a caller also has to call
// ModifyMembersValid before the member counts as stated.
class CAudioFormat : public CMediaFormat
{
public:
    // The mask is 0x2 | 0x80 | 0x100 | 0x200 = 0x382. A FourCC bit (0x4) marked valid here still
    // tests as not valid, because 0x4 & 0x382 is 0.
    static constexpr DWORD SupportedMembers =
        FormatMember_Bitrates | FormatMember_AudioChannels | FormatMember_AudioBitdepths | FormatMember_AudioFrequencies;

    CAudioFormat() = default;
    CAudioFormat(const CAudioFormat& other) = default;
    CAudioFormat& operator=(const CAudioFormat& other);
    ~CAudioFormat() override = default;

    void Swap(CAudioFormat& other);
    // The cast holds because BaseClone below makes a CAudioFormat; a derived class must override
    // BaseClone too, or its clones lose their own part.
    CAudioFormat* Clone() const { return static_cast<CAudioFormat*>(BaseClone()); }

    const Kernel::CRangeSet<LONG>& GetChannels() const { return m_channels; }
    Kernel::CRangeSet<LONG>& GetChannels() { return m_channels; }
    void SetChannels(const Kernel::CRangeSet<LONG>& set) { m_channels = set; }
    const Kernel::CRangeSet<LONG>& GetBitdepths() const { return m_bitdepths; }
    Kernel::CRangeSet<LONG>& GetBitdepths() { return m_bitdepths; }
    void SetBitdepths(const Kernel::CRangeSet<LONG>& set) { m_bitdepths = set; }
    const Kernel::CRangeSet<LONG>& GetFrequencies() const { return m_frequencies; }
    Kernel::CRangeSet<LONG>& GetFrequencies() { return m_frequencies; }
    void SetFrequencies(const Kernel::CRangeSet<LONG>& set) { m_frequencies = set; }

protected:
    DWORD GetSupportedMembers() const override { return SupportedMembers; }
    CMediaFormat* BaseClone() const override { return new CAudioFormat(*this); }

private:
    Kernel::CRangeSet<LONG> m_channels;
    Kernel::CRangeSet<LONG> m_bitdepths;
    Kernel::CRangeSet<LONG> m_frequencies;
};

} // namespace QuarnAV
