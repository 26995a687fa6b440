/*
 * Narrows a list of formats to those that can meet one wanted value, and copies or exchanges whole
 * lists. Each filter builds a predicate for one member and hands it to RemoveIf, so filters called
 * in turn keep only what passes all of them. Null entries and, for the audio and video members,
 * formats of the other kind are removed whatever dropUnstated says; that flag decides only about
 * formats that do not state the member.
 */
#include "readers/formats/MediaFormatList.h"

#include "readers/formats/MatchPredicates.h"

#include <algorithm>

namespace QuarnAV {

namespace {

template <class Predicate>
void RemoveIf(CMediaFormatList& list, const Predicate& predicate)
{
    // remove_if moves the kept entries forward in their order and erase cuts off the rest. It
    // takes its predicate by value, so cref spares copying it.
    list.erase(std::remove_if(list.begin(), list.end(), std::cref(predicate)), list.end());
}

} // namespace

// Bitrates belong to the base class, so audio and video formats are both tested here.
void CMediaFormatList::FilterByBitrate(LONG bitrate, bool dropUnstated)
{
    RemoveIf(*this, CBitrateMatchPredicate(dropUnstated, bitrate));
}

// Both values must match: the right code at another bit depth is removed.
void CMediaFormatList::FilterByFourCC(DWORD fourCC, LONG bitdepth, bool dropUnstated)
{
    RemoveIf(*this, CFourCCMatchPredicate(dropUnstated, fourCC, bitdepth));
}

void CMediaFormatList::FilterByVideoStandard(LONG standard, bool dropUnstated)
{
    RemoveIf(*this, CVideoStandardMatchPredicate(FormatMember_VideoStandards, dropUnstated, standard));
}

void CMediaFormatList::FilterByFrameSize(SIZE size, bool dropUnstated)
{
    RemoveIf(*this, CFrameSizeMatchPredicate(dropUnstated, size.cx, size.cy));
}

void CMediaFormatList::FilterByFrameRate(LONGLONG rate, bool dropUnstated)
{
    RemoveIf(*this, CFrameRateMatchPredicate(FormatMember_FrameRates, dropUnstated, rate));
}

void CMediaFormatList::FilterByAspectRatio(LONG ratio, bool dropUnstated)
{
    RemoveIf(*this, CAspectRatioMatchPredicate(FormatMember_AspectRatios, dropUnstated, ratio));
}

void CMediaFormatList::FilterByAudioChannel(LONG channels, bool dropUnstated)
{
    RemoveIf(*this, CAudioChannelMatchPredicate(FormatMember_AudioChannels, dropUnstated, channels));
}

// For 16 bits the predicate asks whether the set meets [16, 17), so a set spanning 8 to 24 is kept
// and one holding only 24 is removed.
void CMediaFormatList::FilterByAudioBitdepth(LONG bitdepth, bool dropUnstated)
{
    RemoveIf(*this, CAudioBitdepthMatchPredicate(FormatMember_AudioBitdepths, dropUnstated, bitdepth));
}

void CMediaFormatList::FilterByAudioFrequency(LONG frequency, bool dropUnstated)
{
    RemoveIf(*this, CAudioFrequencyMatchPredicate(FormatMember_AudioFrequencies, dropUnstated, frequency));
}

void CMediaFormatList::CopyContents(const CMediaFormatList& other)
{
    // Without this test, clear() would empty the source before it is read.
    if (&other == this)
        return;
    m_mediaType = other.m_mediaType;
    clear();
    // Entries are cloned, so changing a format in one list leaves the other alone; a null entry
    // stays null and keeps its position.
    for (const Kernel::CPtr<CMediaFormat>& format : other)
        push_back(Kernel::CPtr<CMediaFormat>(format ? format->Clone() : nullptr));
}

void CMediaFormatList::Swap(CMediaFormatList& other)
{
    swap(other);
    std::swap(m_mediaType, other.m_mediaType);
}

} // namespace QuarnAV
