/*
 * Implements copying, assignment and swapping for the general, audio and video formats. Assignment
 * copies the source first and then swaps with the copy, so a copy that throws leaves the target as
 * it was, and self-assignment does no harm. A field added to one of these classes must be added to
 * its Swap as well, or assignment will leave it out.
 */
#include "readers/formats/AudioFormat.h"
#include "readers/formats/MediaFormat.h"
#include "readers/formats/VideoFormat.h"

namespace QuarnAV {

// The base is default-constructed on purpose: references to the source are not references to the
// copy.
CMediaFormat::CMediaFormat(const CMediaFormat& other)
    : Kernel::CRefCount(), m_valid(other.m_valid), m_mediaType(other.m_mediaType), m_bitrates(other.m_bitrates)
{
}

CMediaFormat& CMediaFormat::operator=(const CMediaFormat& other)
{
    CMediaFormat copy(other);
    Swap(copy);
    return *this;
}

void CMediaFormat::Swap(CMediaFormat& other)
{
    std::swap(m_valid, other.m_valid);
    std::swap(m_mediaType, other.m_mediaType);
    m_bitrates.Swap(other.m_bitrates);
}

void CMediaFormat::SetBitrates(const Kernel::CRangeSet<LONG>& bitrates)
{
    // GetBitrates hands out the member itself, so a caller may pass the same set back.
    if (&bitrates != &m_bitrates)
        m_bitrates = bitrates;
}

CAudioFormat& CAudioFormat::operator=(const CAudioFormat& other)
{
    CAudioFormat copy(other);
    Swap(copy);
    return *this;
}

void CAudioFormat::Swap(CAudioFormat& other)
{
    // The qualifier is needed: a plain Swap(other) would call this function again without end.
    CMediaFormat::Swap(other);
    m_channels.Swap(other.m_channels);
    m_bitdepths.Swap(other.m_bitdepths);
    m_frequencies.Swap(other.m_frequencies);
}

CVideoFormat& CVideoFormat::operator=(const CVideoFormat& other)
{
    CVideoFormat copy(other);
    Swap(copy);
    return *this;
}

void CVideoFormat::Swap(CVideoFormat& other)
{
    CMediaFormat::Swap(other);
    std::swap(m_fourCC, other.m_fourCC);
    std::swap(m_bitdepth, other.m_bitdepth);
    m_standards.Swap(other.m_standards);
    std::swap(m_widths, other.m_widths);
    std::swap(m_heights, other.m_heights);
    m_rates.Swap(other.m_rates);
    m_aspects.Swap(other.m_aspects);
}

} // namespace QuarnAV
