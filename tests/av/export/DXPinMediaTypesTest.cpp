// Visitors over the media types a pin offers: the first major type, the
// first video size, DV offered anywhere, and format blocks too short for
// their kind passed over.
#include "ExportTestSupport.h"
#include "export/dx/DXPinMediaTypes.h"

#include <gtest/gtest.h>
#include <streams.h>
#include <uuids.h>

#include <vector>

using namespace QuarnAV::DX;

namespace DXPinMediaTypesTests {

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
        if (position < 0 || position >= int(m_offers.size()))
            return VFW_S_NO_MORE_ITEMS;
        const Offer& offer = m_offers[position];
        type->InitMediaType();
        type->SetType(&offer.major);
        type->SetFormatType(&offer.format);
        if (!offer.block.empty())
            type->SetFormat(const_cast<BYTE*>(offer.block.data()), ULONG(offer.block.size()));
        return S_OK;
    }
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
    CCritSec m_lock;
    OfferingPin m_pin;
};

// The filter keeps itself alive through the pin's reference.
CComPtr<IPin> PinOffering(std::vector<Offer> offers)
{
    auto* filter = new OneOutputFilter(std::move(offers));
    CComPtr<IBaseFilter> held;
    filter->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&held));
    CComPtr<IPin> pin;
    held->FindPin(L"Out", &pin);
    return pin;
}

std::vector<BYTE> VideoInfo(LONG width, LONG height)
{
    VIDEOINFOHEADER info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&info);
    return std::vector<BYTE>(bytes, bytes + sizeof(info));
}

TEST(PinMediaTypes, MajorTypeFirstVideoSizeAndDV)
{
    exporttest::EnsureCom();
    CComPtr<IPin> none = PinOffering({});
    GUID major {};
    SIZE size { 9, 9 };
    EXPECT_EQ(CDXPinGetMajorType::StaticGetMajorType(none, major), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(CDXGetPinPrimaryVideoSize::StaticGet(none, size), S_OK);
    EXPECT_EQ(size.cx, 0);
    EXPECT_FALSE(CDXIsDVPin::StaticIsDV(none));

    std::vector<BYTE> shortBlock = VideoInfo(64, 48);
    shortBlock.resize(40);
    CComPtr<IPin> video = PinOffering({ { MEDIATYPE_Audio, FORMAT_WaveFormatEx, {} },
                                        { MEDIATYPE_Video, FORMAT_VideoInfo, shortBlock },
                                        { MEDIATYPE_Video, FORMAT_VideoInfo, VideoInfo(720, 576) },
                                        { MEDIATYPE_Interleaved, FORMAT_DvInfo, std::vector<BYTE>(sizeof(DVINFO)) },
                                        { MEDIATYPE_Video, FORMAT_VideoInfo, VideoInfo(352, 288) } });
    EXPECT_EQ(CDXPinGetMajorType::StaticGetMajorType(video, major), S_OK);
    EXPECT_TRUE(IsEqualGUID(major, MEDIATYPE_Audio));
    EXPECT_EQ(CDXGetPinPrimaryVideoSize::StaticGet(video, size), S_OK);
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
    EXPECT_EQ(CDXPin().GetId(id), E_FAIL);
}

} // namespace DXPinMediaTypesTests
