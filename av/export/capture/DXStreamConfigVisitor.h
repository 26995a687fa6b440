// Visitors over the capabilities a capture pin offers (IAMStreamConfig):
// which FourCCs and frame sizes a device gives for an analogue standard,
// the FourCC it is best taken in, and setting its video or audio format.
//
// Visit results: negative fails the walk, 0 goes on with the capability,
// 1 skips to the next capability, 2 ends the walk.
#pragma once

#include "engine/formats/StandardVideoRender.h"
#include "export/dx/FourCC.h"

#include <dshow.h>
#include <dvinfo.h>
#include <mmreg.h>

#include <list>

namespace QuarnAV::DX {

class CDXStreamConfigVisitor
{
public:
    CDXStreamConfigVisitor() = default;
    virtual ~CDXStreamConfigVisitor() = default;
    CDXStreamConfigVisitor(const CDXStreamConfigVisitor&) = delete;
    CDXStreamConfigVisitor& operator=(const CDXStreamConfigVisitor&) = delete;

    virtual HRESULT Visit(const WAVEFORMATEX&) { return 0; }
    virtual HRESULT Visit(const VIDEOINFOHEADER2&) { return 0; }
    virtual HRESULT Visit(const VIDEOINFOHEADER&) { return 0; }
    virtual HRESULT Visit(const MPEG2VIDEOINFO&) { return 0; }
    virtual HRESULT Visit(const MPEG1VIDEOINFO&) { return 0; }
    virtual HRESULT Visit(const DVINFO&) { return 0; }
    virtual HRESULT Visit(const AUDIO_STREAM_CONFIG_CAPS&) { return 0; }
    virtual HRESULT Visit(const VIDEO_STREAM_CONFIG_CAPS&) { return 0; }
    virtual HRESULT Visit(const AM_MEDIA_TYPE&) { return 0; }
    // After the visits of one video capability.
    virtual HRESULT VisitedType() { return 0; }

    // Each axis within [min, max] and on a step of the granularity from min
    // (min alone for granularity 0).
    virtual bool IsFrameSizeMatch(const SIZE& min, const SIZE& max, const SIZE& granularity, const SIZE& size) const;
    virtual bool IsFrameSizeMatch(const VIDEO_STREAM_CONFIG_CAPS& caps, const SIZE& size) const;

    // Walks every capability of the pin; the last visit's result.
    HRESULT VisitMediaTypes(IAMStreamConfig* config);

protected:
    // The configuration being walked (held only during a walk).
    IAMStreamConfig* m_config { nullptr };
};

// Picks the first capability whose standard, FourCC and size fit and sets
// it, sized to the wanted frame.
class CDXStreamConfigVisitorSetVideoFormat : public CDXStreamConfigVisitor
{
public:
    HRESULT Set(IAMStreamConfig* config, const CFourCC& fourcc, QuarnAnalogVideoStandardOutput standard,
                const SIZE& size);

    HRESULT Visit(const AM_MEDIA_TYPE& type) override;
    HRESULT Visit(const VIDEO_STREAM_CONFIG_CAPS& caps) override;

    bool IsFound() const { return m_found; }
    const AM_MEDIA_TYPE* GetChosen() const { return m_found ? &m_chosen : nullptr; }
    ~CDXStreamConfigVisitorSetVideoFormat() override;

private:
    CFourCC m_fourcc;
    QuarnAnalogVideoStandardOutput m_standard { AnalogVideoStandard_None };
    SIZE m_size {};
    const AM_MEDIA_TYPE* m_last { nullptr };
    AM_MEDIA_TYPE m_chosen {};
    bool m_found { false };
};

// The most wanted FourCC among the capabilities that fit a standard and size.
class CDXStreamConfigVisitorGetPreferredFourCC : public CDXStreamConfigVisitor
{
public:
    // standard: a DirectShow analogue standard; S_OK with the FourCC, or
    // 0x80070490 with code -1 when no capability fits.
    HRESULT Get(IAMStreamConfig* config, LONG standard, const SIZE& size, CFourCC& fourcc);
    static bool IsFourCCAvailable(IAMStreamConfig* config, LONG standard, const SIZE& size, const CFourCC& fourcc);

    HRESULT Visit(const AM_MEDIA_TYPE& type) override;
    HRESULT Visit(const VIDEO_STREAM_CONFIG_CAPS& caps) override;

private:
    LONG m_mask { 0 };
    SIZE m_size {};
    int m_bestRank { 0x7FFFFFFF };
    CFourCC m_chosen { DWORD(-1), 0 };
    bool m_found { false };
    const AM_MEDIA_TYPE* m_last { nullptr };
};

// Records each video capability; the base of the list queries.
class CDXStreamConfigVisitorGetList : public CDXStreamConfigVisitor
{
public:
    HRESULT Visit(const VIDEO_STREAM_CONFIG_CAPS& caps) override;
    HRESULT Visit(const VIDEOINFOHEADER& header) override;
    HRESULT Visit(const VIDEOINFOHEADER2& header) override;

protected:
    SIZE m_size {};
    LONG m_mask { 0 };
    CFourCC m_fourcc;
    SIZE m_minSize {}, m_maxSize {}, m_granularity {};
    ULONG m_standards { 0 };
    CFourCC m_capsFourCC;
    bool m_sizeFits { false }, m_standardFits { false }, m_fourccFits { false };
};

// Keeps the candidate FourCCs that a capability fitting size and standard
// offers, in the order found.
class CDXStreamConfigVisitorGetFourCCList : public CDXStreamConfigVisitorGetList
{
public:
    HRESULT Get(IAMStreamConfig* config, const SIZE& size, LONG mask, std::list<CFourCC>& list);
    static HRESULT StaticGet(IAMStreamConfig* config, const SIZE& size, LONG mask, std::list<CFourCC>& list);
    HRESULT VisitedType() override;

private:
    std::list<CFourCC> m_candidates;
    std::list<CFourCC> m_result;
};

// Keeps the candidate sizes that a capability of the FourCC and standard
// allows, in the order found.
class CDXStreamConfigVisitorGetFrameSizeList : public CDXStreamConfigVisitorGetList
{
public:
    HRESULT Get(IAMStreamConfig* config, const CFourCC& fourcc, LONG mask, std::list<SIZE>& list);
    static HRESULT StaticGet(IAMStreamConfig* config, const CFourCC& fourcc, LONG mask, std::list<SIZE>& list);
    HRESULT VisitedType() override;

private:
    std::list<SIZE> m_candidates;
    std::list<SIZE> m_result;
};

// Writes channels, bits and rate into the first capability and sets it,
// then asks the pin for fifty buffers of that format.
class CDXSetAudioFormat : public CDXStreamConfigVisitor
{
public:
    HRESULT Set(IAMStreamConfig* config, WORD channels = 2, WORD bits = 16, DWORD rate = 44100);
    static HRESULT StaticSet(IAMStreamConfig* config, WORD channels = 2, WORD bits = 16, DWORD rate = 44100);
    HRESULT Visit(const AM_MEDIA_TYPE& type) override;

private:
    WORD m_channels { 2 };
    WORD m_bits { 16 };
    DWORD m_rate { 44100 };
};

} // namespace QuarnAV::DX
