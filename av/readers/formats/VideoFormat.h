// A format description of pictures: the compression and its bit depth, video
// standards, frame widths and heights, frame rates and pixel aspect ratios
// besides the bitrates.
#pragma once

#include "readers/formats/DiscreteRange.h"
#include "readers/formats/MediaFormat.h"

namespace QuarnAV {

// Holds what one picture stream can deliver as plain values and range sets, which readers fill
// through the setters and compare through the getters. The setters store a value and do nothing
// else: no range is checked. Standards, rates and aspect ratios can also be edited in place
// through their non-const getters, while widths and heights are only replaced whole. Copies are
// independent objects, made through the virtual BaseClone when only the base type is known.
class CVideoFormat : public CMediaFormat
{
public:
    // One flag covers both widths and heights, and the bit depth has none of its own.
    static constexpr DWORD SupportedMembers = FormatMember_Bitrates | FormatMember_FourCC | FormatMember_VideoStandards
                                              | FormatMember_FrameSize | FormatMember_FrameRates
                                              | FormatMember_AspectRatios;

    CVideoFormat() = default;
    CVideoFormat(const CVideoFormat& other) = default;
    // Not defaulted, unlike the copy constructor: a field added below is copied by the constructor
    // at once but has to be checked here and in Swap.
    CVideoFormat& operator=(const CVideoFormat& other);
    ~CVideoFormat() override = default;

    void Swap(CVideoFormat& other);
    // The downcast holds because BaseClone makes a CVideoFormat; an override in a derived class
    // has to return a kind of CVideoFormat too.
    CVideoFormat* Clone() const { return static_cast<CVideoFormat*>(BaseClone()); }

    DWORD GetFourCC() const { return m_fourCC; }
    void SetFourCC(DWORD fourCC) { m_fourCC = fourCC; }
    LONG GetBitdepth() const { return m_bitdepth; }
    void SetBitdepth(LONG bitdepth) { m_bitdepth = bitdepth; }
    const Kernel::CRangeSet<LONG>& GetVideoStandards() const { return m_standards; }
    Kernel::CRangeSet<LONG>& GetVideoStandards() { return m_standards; }
    void SetVideoStandards(const Kernel::CRangeSet<LONG>& set) { m_standards = set; }
    const CDiscreteRange<LONG>& GetFrameWidths() const { return m_widths; }
    void SetFrameWidths(const CDiscreteRange<LONG>& range) { m_widths = range; }
    const CDiscreteRange<LONG>& GetFrameHeights() const { return m_heights; }
    void SetFrameHeights(const CDiscreteRange<LONG>& range) { m_heights = range; }
    const Kernel::CRangeSet<LONGLONG>& GetFrameRates() const { return m_rates; }
    Kernel::CRangeSet<LONGLONG>& GetFrameRates() { return m_rates; }
    void SetFrameRates(const Kernel::CRangeSet<LONGLONG>& set) { m_rates = set; }
    const Kernel::CRangeSet<LONG>& GetPixelAspectRatios() const { return m_aspects; }
    Kernel::CRangeSet<LONG>& GetPixelAspectRatios() { return m_aspects; }
    void SetPixelAspectRatios(const Kernel::CRangeSet<LONG>& set) { m_aspects = set; }

protected:
    DWORD GetSupportedMembers() const override { return SupportedMembers; }
    CMediaFormat* BaseClone() const override { return new CVideoFormat(*this); }

private:
    DWORD m_fourCC { 0 };
    LONG m_bitdepth { 0 };
    Kernel::CRangeSet<LONG> m_standards;
    CDiscreteRange<LONG> m_widths;
    CDiscreteRange<LONG> m_heights;
    Kernel::CRangeSet<LONGLONG> m_rates;
    Kernel::CRangeSet<LONG> m_aspects;
};

} // namespace QuarnAV
