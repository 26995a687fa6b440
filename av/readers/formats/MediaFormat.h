// What values of a stream's format a source can deliver or a client accepts:
// sets of bitrates (and, in the audio and video kinds, channels, sample
// frequencies, frame sizes, rates ...), each member marked valid or not. For
// clients of the engine's exported interface; shared by reference count, a
// copy or clone shares nothing with its source.
#pragma once

#include <Kernel/RangeSet.h>
#include <Kernel/RefCount.h>

#include <windef.h>

namespace QuarnAV {

// The kinds of media a format describes; a new format is of kind 0.
enum MediaType : LONG {
    MediaType_Unknown = 0,
    MediaType_Video = 1,
    MediaType_Audio = 2,
};

// The members a format may state, by their bits.
enum MediaFormatMember : DWORD {
    FormatMember_Bitrates = 0x2,
    FormatMember_FourCC = 0x4,
    FormatMember_VideoStandards = 0x8,
    FormatMember_FrameSize = 0x10,
    FormatMember_FrameRates = 0x20,
    FormatMember_AspectRatios = 0x40,
    FormatMember_AudioChannels = 0x80,
    FormatMember_AudioBitdepths = 0x100,
    FormatMember_AudioFrequencies = 0x200,
};

class CMediaFormat : public Kernel::CRefCount
{
public:
    CMediaFormat() = default;
    CMediaFormat(const CMediaFormat& other);
    CMediaFormat& operator=(const CMediaFormat& other);
    ~CMediaFormat() override = default;

    void Swap(CMediaFormat& other);
    // A new object of this one's own kind, reference count 0.
    CMediaFormat* Clone() const { return BaseClone(); }

    MediaType GetMediaType() const { return m_mediaType; }
    void SetMediaType(MediaType type) { m_mediaType = type; }
    const Kernel::CRangeSet<LONG>& GetBitrates() const { return m_bitrates; }
    Kernel::CRangeSet<LONG>& GetBitrates() { return m_bitrates; }
    void SetBitrates(const Kernel::CRangeSet<LONG>& bitrates);

    // Any of the asked members is both this kind's and marked valid.
    bool AreMembersValid(DWORD members) const { return (members & GetSupportedMembers() & m_valid) != 0; }
    // Valid becomes (valid AND NOT clear) OR set; setting a member never marks it.
    void ModifyMembersValid(DWORD clear, DWORD set) { m_valid = (m_valid & ~clear) | set; }
    DWORD GetValidMembers() const { return m_valid; }

protected:
    virtual DWORD GetSupportedMembers() const { return FormatMember_Bitrates; }
    virtual CMediaFormat* BaseClone() const { return new CMediaFormat(*this); }

private:
    DWORD m_valid { 0 };
    MediaType m_mediaType { MediaType_Unknown };
    Kernel::CRangeSet<LONG> m_bitrates;
};

} // namespace QuarnAV
