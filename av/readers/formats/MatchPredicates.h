// The tests the format lists filter with: each asks one member of a format
// description for one wanted value. Evaluate tells a match, no match, a
// format of the wrong kind (or none) and a format that does not state the
// member apart; the call answers whether the filter removes the format.
#pragma once

#include "readers/formats/AudioFormat.h"
#include "readers/formats/VideoFormat.h"

#include <Kernel/Ptr.h>

#include <limits>

namespace QuarnAV {

enum MatchResult { Match = 0, NoMatch = 1, NotApplicable = 2, MemberNotStated = 3 };

// The set holds v when one of its intervals meets [v, v + 1); at the type's
// largest value that interval wraps and is empty.
template <class T>
bool RangeSetHolds(const Kernel::CRangeSet<T>& set, T value)
{
    if (value == std::numeric_limits<T>::max())
        return false;
    return set.Overlaps(Kernel::CInterval<T>(value, T(value + 1), true, false));
}

class CMediaFormatMatchPredicate
{
public:
    CMediaFormatMatchPredicate(DWORD member, bool dropUnstated) : m_member(member), m_dropUnstated(dropUnstated) {}
    CMediaFormatMatchPredicate(const CMediaFormatMatchPredicate&) = default;
    virtual ~CMediaFormatMatchPredicate() = default;

    virtual MatchResult Evaluate(const Kernel::CPtr<CMediaFormat>& format) const
    {
        if (!format)
            return NotApplicable;
        return format->AreMembersValid(m_member) ? Match : MemberNotStated;
    }
    // True: the filter removes the format.
    bool operator()(const Kernel::CPtr<CMediaFormat>& format) const
    {
        switch (Evaluate(format)) {
        case Match:
            return false;
        case MemberNotStated:
            return m_dropUnstated;
        default:
            return true;
        }
    }

protected:
    DWORD m_member;
    bool m_dropUnstated;
};

class CBitrateMatchPredicate : public CMediaFormatMatchPredicate
{
public:
    CBitrateMatchPredicate(bool dropUnstated, LONG bitrate)
        : CMediaFormatMatchPredicate(FormatMember_Bitrates, dropUnstated), m_bitrate(bitrate) {}
    MatchResult Evaluate(const Kernel::CPtr<CMediaFormat>& format) const override
    {
        const MatchResult stated = CMediaFormatMatchPredicate::Evaluate(format);
        if (stated != Match)
            return stated;
        return RangeSetHolds(format->GetBitrates(), m_bitrate) ? Match : NoMatch;
    }

private:
    LONG m_bitrate;
};

// The format must be a description of the kind F for its member to be asked:
// one of the other kind is never kept, whether the flag keeps unstated members
// or not.
template <class F>
class CKindMatchPredicate : public CMediaFormatMatchPredicate
{
public:
    using CMediaFormatMatchPredicate::CMediaFormatMatchPredicate;
    MatchResult Evaluate(const Kernel::CPtr<CMediaFormat>& format) const override
    {
        const F* kind = dynamic_cast<const F*>(format.Get());
        if (!kind)
            return NotApplicable;
        const MatchResult stated = CMediaFormatMatchPredicate::Evaluate(format);
        return stated != Match ? stated : MatchMember(*kind);
    }

protected:
    virtual MatchResult MatchMember(const F& format) const = 0;
};

using CVideoFormatMatchPredicate = CKindMatchPredicate<CVideoFormat>;
using CAudioFormatMatchPredicate = CKindMatchPredicate<CAudioFormat>;

class CFourCCMatchPredicate : public CVideoFormatMatchPredicate
{
public:
    CFourCCMatchPredicate(bool dropUnstated, DWORD fourCC, LONG bitdepth)
        : CVideoFormatMatchPredicate(FormatMember_FourCC, dropUnstated), m_fourCC(fourCC), m_bitdepth(bitdepth) {}

protected:
    MatchResult MatchMember(const CVideoFormat& f) const override
    {
        return f.GetFourCC() == m_fourCC && f.GetBitdepth() == m_bitdepth ? Match : NoMatch;
    }

private:
    DWORD m_fourCC;
    LONG m_bitdepth;
};

class CFrameSizeMatchPredicate : public CVideoFormatMatchPredicate
{
public:
    CFrameSizeMatchPredicate(bool dropUnstated, LONG width, LONG height)
        : CVideoFormatMatchPredicate(FormatMember_FrameSize, dropUnstated), m_width(width), m_height(height) {}

protected:
    MatchResult MatchMember(const CVideoFormat& f) const override
    {
        return f.GetFrameWidths().Holds(m_width) && f.GetFrameHeights().Holds(m_height) ? Match : NoMatch;
    }

private:
    LONG m_width;
    LONG m_height;
};

// A member that is a range set of T, read by Get from the format of kind F.
template <class F, class T, const Kernel::CRangeSet<T>& (F::*Get)() const>
class CSetMatchPredicate : public CKindMatchPredicate<F>
{
public:
    CSetMatchPredicate(DWORD member, bool dropUnstated, T value)
        : CKindMatchPredicate<F>(member, dropUnstated), m_value(value) {}

protected:
    MatchResult MatchMember(const F& f) const override { return RangeSetHolds((f.*Get)(), m_value) ? Match : NoMatch; }

private:
    T m_value;
};

using CVideoStandardMatchPredicate = CSetMatchPredicate<CVideoFormat, LONG, &CVideoFormat::GetVideoStandards>;
using CFrameRateMatchPredicate = CSetMatchPredicate<CVideoFormat, LONGLONG, &CVideoFormat::GetFrameRates>;
using CAspectRatioMatchPredicate = CSetMatchPredicate<CVideoFormat, LONG, &CVideoFormat::GetPixelAspectRatios>;
using CAudioChannelMatchPredicate = CSetMatchPredicate<CAudioFormat, LONG, &CAudioFormat::GetChannels>;
using CAudioBitdepthMatchPredicate = CSetMatchPredicate<CAudioFormat, LONG, &CAudioFormat::GetBitdepths>;
using CAudioFrequencyMatchPredicate = CSetMatchPredicate<CAudioFormat, LONG, &CAudioFormat::GetFrequencies>;

} // namespace QuarnAV
