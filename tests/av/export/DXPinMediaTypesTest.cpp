// Visitors over the media types a pin offers: the first major type, the
// first video size, DV offered anywhere, each format block to the visit of
// its kind, and format blocks too short for their kind passed over.
#include "ExportTestSupport.h"
#include "export/dx/DXPinMediaTypes.h"

#include <gtest/gtest.h>
#include <streams.h>
#include <uuids.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

using namespace QuarnAV::DX;

namespace DXPinMediaTypesTests {

// One media type for a pin to offer. An empty block means a type without format data, even when
// format names a kind.
struct Offer
{
    GUID major;
    GUID format;
    std::vector<BYTE> block;
};

class OfferingPin : public CBaseOutputPin
{
public:
    OfferingPin(CBaseFilter* filter, CCritSec* lock, std::vector<Offer> offers)
        : CBaseOutputPin(L"out", filter, lock, &m_hr, L"Out"), m_offers(std::move(offers))
    {
    }
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        // Positions follow the order of m_offers, so a test decides which type comes first. An
        // empty list ends the enumeration at once.
        if (position < 0 || position >= int(m_offers.size()))
            return VFW_S_NO_MORE_ITEMS;
        const Offer& offer = m_offers[position];
        type->InitMediaType();
        type->SetType(&offer.major);
        type->SetFormatType(&offer.format);
        // SetFormat copies the bytes, so the offer is not modified despite the const_cast. It is
        // skipped for an empty block, leaving the type with no format data at all.
        if (!offer.block.empty())
            type->SetFormat(const_cast<BYTE*>(offer.block.data()), ULONG(offer.block.size()));
        return S_OK;
    }
    // The base class requires this method, but these tests leave the pin unconnected and so do not
    // depend on it.
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }

private:
    HRESULT m_hr = S_OK;
    std::vector<Offer> m_offers;
};

class OneOutputFilter : public CBaseFilter
{
public:
    explicit OneOutputFilter(std::vector<Offer> offers)
        : CBaseFilter(L"offers", nullptr, &m_lock, GUID_NULL), m_pin(this, &m_lock, std::move(offers))
    {
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_pin : nullptr; }

private:
    // Has to precede m_pin, which is constructed with its address and destroyed before it.
    CCritSec m_lock;
    OfferingPin m_pin;
};

// The filter keeps itself alive through the pin's reference.
CComPtr<IPin> PinOffering(std::vector<Offer> offers)
{
    auto* filter = new OneOutputFilter(std::move(offers));
    // Holds the first reference while the pin is looked up. It is released on return, and the
    // reference on the pin, which counts for the filter, is what remains.
    CComPtr<IBaseFilter> held;
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&held));
    CComPtr<IPin> pin;
    // FindPin compares with the pin's name, so this string must match the one OfferingPin gives
    // its base class.
    held->FindPin(L"Out", &pin);
    return pin;
}

std::vector<BYTE> VideoInfo(LONG width, LONG height)
{
    VIDEOINFOHEADER info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    // The structure is copied byte for byte, the way a format block carries it. The block is thus
    // exactly one VIDEOINFOHEADER long, with nothing after it.
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&info);
    return std::vector<BYTE>(bytes, bytes + sizeof(info));
}

TEST(PinMediaTypes, MajorTypeFirstVideoSizeAndDV)
{
    exporttest::EnsureCom();
    CComPtr<IPin> none = PinOffering({});
    GUID major {};
    // Starts at 9 by 9 so that the zero expected below must have been written by the call. A pin
    // without a video size still gives S_OK, so callers have to look at the size itself.
    SIZE size { 9, 9 };
    EXPECT_EQ(CDXPinGetMajorType::StaticGetMajorType(none, major), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(CDXGetPinPrimaryVideoSize::StaticGet(none, size), S_OK);
    EXPECT_EQ(size.cx, 0);
    EXPECT_FALSE(CDXIsDVPin::StaticIsDV(none));

    std::vector<BYTE> shortBlock = VideoInfo(64, 48);
    // A whole VIDEOINFOHEADER has 88 bytes, and its width is at byte 52, beyond the cut. Reading
    // this block as a header would run past its end, so the 64 by 48 offer must be skipped.
    shortBlock.resize(40);
    CComPtr<IPin> video = PinOffering({ { MEDIATYPE_Audio, FORMAT_WaveFormatEx, {} },
                                        { MEDIATYPE_Video, FORMAT_VideoInfo, shortBlock },
                                        { MEDIATYPE_Video, FORMAT_VideoInfo, VideoInfo(720, 576) },
                                        { MEDIATYPE_Interleaved, FORMAT_DvInfo, std::vector<BYTE>(sizeof(DVINFO)) },
                                        { MEDIATYPE_Video, FORMAT_VideoInfo, VideoInfo(352, 288) } });
    EXPECT_EQ(CDXPinGetMajorType::StaticGetMajorType(video, major), S_OK);
    EXPECT_TRUE(IsEqualGUID(major, MEDIATYPE_Audio));
    EXPECT_EQ(CDXGetPinPrimaryVideoSize::StaticGet(video, size), S_OK);
    // The third offer is the first one with a complete video header. The audio type and the short
    // block before it are passed over, and 352 by 288 comes too late.
    EXPECT_EQ(size.cx, 720);
    EXPECT_EQ(size.cy, 576);
    EXPECT_TRUE(CDXIsDVPin::StaticIsDV(video));
    CDXPinInfo info;
    ASSERT_EQ(CDXPin(video).GetInfo(info), S_OK);
    CString name, id;
    info.GetName(name);
    EXPECT_EQ(name, CString(L"Out"));
    CDXPinInfo copy(info);
    EXPECT_EQ(copy.pFilter, info.pFilter);
    EXPECT_EQ(CDXPin(video).GetId(id), S_OK);
    // A CDXPin made without a pin answers with a failure.
    EXPECT_EQ(CDXPin().GetId(id), E_FAIL);
}

// Names each typed visit it gets, with what it read from the block.
class Recorder : public CDXPinVisitMediaTypes
{
public:
    using CDXPinVisitMediaTypes::Visit;
    HRESULT Visit(const WAVEFORMATEX& f) override { return Note("wave " + std::to_string(f.nSamplesPerSec)); }
    HRESULT Visit(const VIDEOINFOHEADER2& f) override { return Note("video2 " + std::to_string(f.bmiHeader.biWidth)); }
    HRESULT Visit(const VIDEOINFOHEADER& f) override { return Note("video " + std::to_string(f.bmiHeader.biWidth)); }
    HRESULT Visit(const MPEG2VIDEOINFO& f) override
    {
        // Profile and header length lie behind the nested video header, so recording them shows
        // that the visit got the whole MPEG-2 structure and not just its first part.
        return Note("mpeg2 " + std::to_string(f.hdr.bmiHeader.biWidth) + " " + std::to_string(f.dwProfile) + " "
                    + std::to_string(f.cbSequenceHeader));
    }
    HRESULT Visit(const MPEG1VIDEOINFO& f) override
    {
        return Note("mpeg1 " + std::to_string(f.hdr.bmiHeader.biWidth) + " " + std::to_string(f.dwStartTimeCode) + " "
                    + std::to_string(f.cbSequenceHeader));
    }
    HRESULT Visit(const DVINFO&) override { return Note("dv"); }
    std::vector<std::string> seen;

private:
    HRESULT Note(std::string what)
    {
        seen.push_back(std::move(what));
        // Returning 0 lets the visitor continue with the next type.
        return 0;
    }
};

// The value's bytes, then filler up to size bytes.
template <class T>
std::vector<BYTE> BlockOf(const T& value, size_t size = sizeof(T))
{
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
    std::vector<BYTE> block(bytes, bytes + sizeof(T));
    // The size can only grow: a smaller value is raised to sizeof(T), so the structure is never
    // cut. A case that needs a shorter block builds its bytes itself.
    block.resize(std::max(size, sizeof(T)), 0xB3);
    return block;
}

TEST(PinMediaTypes, EachFormatBlockGoesToTheVisitOfItsKind)
{
    exporttest::EnsureCom();
    MPEG1VIDEOINFO mpeg1 {};
    mpeg1.hdr.bmiHeader.biWidth = 352;
    mpeg1.dwStartTimeCode = 0x1234;
    mpeg1.cbSequenceHeader = 12;
    MPEG2VIDEOINFO mpeg2 {};
    mpeg2.hdr.bmiHeader.biWidth = 720;
    mpeg2.dwProfile = 4;
    mpeg2.cbSequenceHeader = 22;
    MPEG2VIDEOINFO claimsTooMuch = mpeg2;
    // Added in 32 bits this length would wrap: 132 bytes before the header plus 0xFFFFFFF0 gives
    // 116, less than the 154 bytes present. A length check done that way would accept the block.
    claimsTooMuch.cbSequenceHeader = 0xFFFFFFF0;
    WAVEFORMATEX wave {};
    wave.nSamplesPerSec = 48000;
    VIDEOINFOHEADER2 video2 {};
    video2.bmiHeader.biWidth = 640;
    struct Case {
        const char* what;
        GUID format;
        std::vector<BYTE> block;
        const char* expected; // null: no typed visit
    };
    // The sequence header runs from its member on.
    const size_t end1 = offsetof(MPEG1VIDEOINFO, bSequenceHeader) + 12;
    // The header length counts bytes although the member is an array of DWORDs, so 22 is added as
    // it stands: 132 + 22 = 154. For MPEG-1 the sum is 96 + 12 = 108.
    const size_t end2 = offsetof(MPEG2VIDEOINFO, dwSequenceHeader) + 22;
    // Each MPEG kind is tried at the exact length and one byte below, which fixes the limit as
    // inclusive. The 40-byte MPEG-2 block ends before the length field at byte 116, so the fixed
    // part has to be checked before that field is read. The start code 0x1234 appears in decimal,
    // as 4660.
    const Case cases[] = {
        { "MPEG-1 with its sequence header", FORMAT_MPEGVideo, BlockOf(mpeg1, end1), "mpeg1 352 4660 12" },
        { "MPEG-1 a byte short of it", FORMAT_MPEGVideo, BlockOf(mpeg1, end1 - 1), nullptr },
        { "MPEG-2 with its sequence header", FORMAT_MPEG2Video, BlockOf(mpeg2, end2), "mpeg2 720 4 22" },
        { "MPEG-2 a byte short of it", FORMAT_MPEG2Video, BlockOf(mpeg2, end2 - 1), nullptr },
        { "MPEG-2 claiming nearly 4 GiB", FORMAT_MPEG2Video, BlockOf(claimsTooMuch, end2), nullptr },
        { "MPEG-2 shorter than its fixed part", FORMAT_MPEG2Video, std::vector<BYTE>(40), nullptr },
        { "wave", FORMAT_WaveFormatEx, BlockOf(wave), "wave 48000" },
        { "second video header", FORMAT_VideoInfo2, BlockOf(video2), "video2 640" },
        { "first video header", FORMAT_VideoInfo, VideoInfo(320, 240), "video 320" },
        { "DV", FORMAT_DvInfo, std::vector<BYTE>(sizeof(DVINFO)), "dv" },
        { "no format", GUID_NULL, {}, nullptr },
    };
    for (const Case& c : cases) {
        Recorder recorder;
        // A block that is passed over is no failure: the visit returns S_OK in every case, and the
        // recorder's list alone shows whether a typed visit took place.
        EXPECT_EQ(recorder.VisitMediaTypes(PinOffering({ { MEDIATYPE_Video, c.format, c.block } })), S_OK) << c.what;
        EXPECT_EQ(recorder.seen, c.expected ? std::vector<std::string> { c.expected } : std::vector<std::string> {})
            << c.what;
    }
}

} // namespace DXPinMediaTypesTests
