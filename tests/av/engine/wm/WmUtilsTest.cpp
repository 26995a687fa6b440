// Encoding modes, overheads, stream search and codec names of Windows Media
// stream configurations, on the media layer's format layer.
#include "engine/wm/WmUtils.h"

#include <TestSupport/PrintCString.h>

#include <atlbase.h>
#include <wmsdk.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::WmUtils;

namespace {

// Gives each test its own profile manager, so codec settings made in one do not reach the next. If
// creating it fails in SetUp, the test body is not run.
class WmUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(WMCreateProfileManager(&m_manager), S_OK); }

    // The codec interface belongs to the manager object itself, so an enumeration setting made
    // through one returned pointer also holds for the next.
    CComQIPtr<IWMCodecInfo3> Codecs() { return CComQIPtr<IWMCodecInfo3>(m_manager); }

    // The index of the audio codec of that subtype, or -1.
    int AudioCodec(REFGUID subtype)
    {
        CComQIPtr<IWMCodecInfo3> codecs = Codecs();
        DWORD count = 0;
        codecs->GetCodecInfoCount(WMMEDIATYPE_Audio, &count);
        for (DWORD i = 0; i < count; ++i) {
            CComPtr<IWMStreamConfig> format;
            // A codec that gives no first format is passed over instead of ending the search.
            if (FAILED(codecs->GetCodecFormat(WMMEDIATYPE_Audio, i, 0, &format)))
                continue;
            DWORD size = 0;
            CComQIPtr<IWMMediaProps> props(format);
            // Asks for the size first, because the format block follows the WM_MEDIA_TYPE
            // structure in the same buffer and its length varies. The type pointer is valid only
            // while the buffer lives.
            props->GetMediaType(nullptr, &size);
            std::vector<BYTE> buffer(size);
            auto* type = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
            props->GetMediaType(type, &size);
            // Only the codec's first format is compared. The index returned is its place in this
            // manager's list and can be passed to Format.
            if (type->subtype == subtype)
                return int(i);
        }
        return -1;
    }

    // The codec index must not be -1, which the cast would turn into 4294967295. Two calls with
    // the same arguments give separate configurations, so a test can change one and compare it
    // with the other.
    CComPtr<IWMStreamConfig> Format(int codec, DWORD index)
    {
        CComPtr<IWMStreamConfig> format;
        EXPECT_EQ(Codecs()->GetCodecFormat(WMMEDIATYPE_Audio, DWORD(codec), index, &format), S_OK);
        return format;
    }

    CComPtr<IWMProfileManager> m_manager;
};

TEST(WmOverhead, RemovingUndoesAdding)
{
    struct Case {
        DWORD bitrate;
        DWORD overhead;
    };
    // Several rows sit on either side of a step: 16000 still costs 3000, while 16001 costs 4000.
    const Case cases[] = { { 0, 3000 },      { 16000, 3000 },  { 16001, 4000 },  { 30000, 4000 },
                           { 45000, 5000 },  { 70000, 6000 },  { 70001, 7000 },  { 225000, 7000 },
                           { 225001, 9000 }, { 5000000, 9000 } };
    for (const Case& c : cases) {
        EXPECT_EQ(GetBitrateOverhead(c.bitrate), c.overhead) << c.bitrate;
        // The inverse takes the total, not the bare rate: 16001 + 4000 = 20001 has to come back as
        // 16001, although the overhead must be found from the total alone.
        EXPECT_EQ(GetBitrateMinusOverhead(c.bitrate + c.overhead), c.bitrate) << c.bitrate;
    }
    // Sweeps past the highest step, at 225000. The assertion stops at the first mismatch, so a
    // broken step does not print thousands of failures.
    for (DWORD b = 0; b <= 300000; b += 7)
        ASSERT_EQ(GetBitrateMinusOverhead(b + GetBitrateOverhead(b)), b) << b;
    // A total below any overhead leaves nothing rather than wrapping round.
    EXPECT_EQ(GetBitrateMinusOverhead(2000), 0u);
}

TEST_F(WmUtilsTest, ModesReadBackAfterEachSetter)
{
    CComPtr<IWMProfile> profile;
    ASSERT_EQ(m_manager->CreateEmptyProfile(WMT_VER_9_0, &profile), S_OK);
    CComPtr<IWMStreamConfig> video;
    ASSERT_EQ(profile->CreateNewStream(WMMEDIATYPE_Video, &video), S_OK);

    DWORD quality = 0, peak = 0, window = 0;
    // A new stream on which no mode has been set reads as constant rate with quality 100.
    EXPECT_EQ(GetVideoMode(video, quality, peak, window), WmEncoding_CBR);
    EXPECT_EQ(quality, 100u);

    ASSERT_EQ(SetQualityVBR(video, 80), S_OK);
    EXPECT_EQ(GetVideoMode(video, quality, peak, window), WmEncoding_QualityVBR);
    EXPECT_EQ(quality, 80u);
    // 0xFFFFFFFF leaves the earlier quality in place.
    ASSERT_EQ(SetQualityVBR(video, 0xFFFFFFFF), S_OK);
    EXPECT_EQ(GetVideoMode(video, quality, peak, window), WmEncoding_QualityVBR);
    EXPECT_EQ(quality, 80u);

    ASSERT_EQ(SetConstrainedVBR(video, 900000, 4000), S_OK);
    EXPECT_EQ(GetVideoMode(video, quality, peak, window), WmEncoding_ConstrainedVBR);
    EXPECT_EQ(peak, 900000u);
    EXPECT_EQ(window, 4000u);

    ASSERT_EQ(SetUnconstrainedVBR(video), S_OK);
    EXPECT_EQ(GetVideoMode(video, quality, peak, window), WmEncoding_UnconstrainedVBR);
    // The 80 set earlier no longer shows; outside quality mode the value reads as 100.
    EXPECT_EQ(quality, 100u);

    ASSERT_EQ(SetCBR(video), S_OK);
    EXPECT_EQ(GetVideoMode(video, quality, peak, window), WmEncoding_CBR);
    CComQIPtr<IWMPropertyVault> vault(video);
    // Starts at 99 so that a call that writes nothing cannot pass for an empty vault. Constant
    // rate is stored as the absence of properties, so SetCBR has to remove what the earlier
    // setters left.
    DWORD count = 99;
    vault->GetPropertyCount(&count);
    EXPECT_EQ(count, 0u);

    // A configuration of another kind has no vault to set.
    EXPECT_EQ(SetCBR(nullptr), E_NOINTERFACE);
}

// Reading an audio mode takes a manager, because a quality-based stream is recognised by finding
// its format among those the codecs offer. The peak and window alone settle the other modes
// checked here.
TEST_F(WmUtilsTest, AudioModeFindsQualityFormatsAmongTheCodecs)
{
    const int wma = AudioCodec(WMMEDIASUBTYPE_WMAudioV2);
    ASSERT_GE(wma, 0);
    CComPtr<IWMStreamConfig> constant = Format(wma, 0);
    DWORD peak = 1, window = 1;
    EXPECT_EQ(GetAudioMode(m_manager, constant, peak, window), WmEncoding_CBR);
    ASSERT_EQ(SetUnconstrainedVBR(constant), S_OK);
    EXPECT_EQ(GetAudioMode(m_manager, constant, peak, window), WmEncoding_UnconstrainedVBR);
    ASSERT_EQ(SetConstrainedVBR(constant, 256000, 5000), S_OK);
    EXPECT_EQ(GetAudioMode(m_manager, constant, peak, window), WmEncoding_ConstrainedVBR);
    EXPECT_EQ(peak, 256000u);
    EXPECT_EQ(window, 5000u);
    // A quality setting on a constant-rate format matches no offered format.
    ASSERT_EQ(SetQualityVBR(constant, 75), S_OK);
    EXPECT_EQ(GetAudioMode(m_manager, constant, peak, window), WmEncoding_UnconstrainedVBR);

    // A format that a codec offers for quality-based encoding.
    const int mp3 = AudioCodec(WMMEDIASUBTYPE_MP3);
    // The skip ends the test at this point, but the checks above have already run.
    if (mp3 < 0)
        GTEST_SKIP() << "no quality-based audio encoder";
    const BOOL enabled = TRUE;
    // Makes the codec list its variable-rate formats. It has to come before Format, which picks by
    // index from the list as it then stands.
    ASSERT_EQ(Codecs()->SetCodecEnumerationSetting(WMMEDIATYPE_Audio, DWORD(mp3), g_wszVBREnabled, WMT_TYPE_BOOL,
                                                   reinterpret_cast<const BYTE*>(&enabled), 4),
              S_OK);
    CComPtr<IWMStreamConfig> quality = Format(mp3, 2);
    ASSERT_EQ(SetQualityVBR(quality, 75), S_OK);
    // Another manager, whose enumeration settings start afresh.
    CComPtr<IWMProfileManager> other;
    ASSERT_EQ(WMCreateProfileManager(&other), S_OK);
    // The result cannot lean on the setting made above, since that was made on m_manager.
    EXPECT_EQ(GetAudioMode(other, quality, peak, window), WmEncoding_QualityVBR);
    // With no manager there are no codecs to search, and the answer falls back to constant rate.
    EXPECT_EQ(GetAudioMode(nullptr, quality, peak, window), WmEncoding_CBR);
}

TEST_F(WmUtilsTest, GetStreamFindsTheFirstOfItsType)
{
    CComPtr<IWMProfile> profile;
    ASSERT_EQ(m_manager->CreateEmptyProfile(WMT_VER_9_0, &profile), S_OK);
    CComPtr<IWMStreamConfig> audio = Format(AudioCodec(WMMEDIASUBTYPE_WMAudioV2), 0);
    // The codec's format is used directly as a stream and gets its number before it is added to
    // the profile.
    ASSERT_EQ(audio->SetStreamNumber(1), S_OK);
    DWORD audioBitrate = 0;
    audio->GetBitrate(&audioBitrate);
    ASSERT_EQ(profile->AddStream(audio), S_OK);

    // A made-up address that is only compared, never followed. It shows that a failed search
    // leaves the caller's pointer as it was, not set to null.
    IWMStreamConfig* sentinel = reinterpret_cast<IWMStreamConfig*>(0x1234);
    IWMStreamConfig* out = sentinel;
    EXPECT_EQ(GetStream(profile, WMMEDIATYPE_Video, &out), E_FAIL);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(GetStreamBitrate(profile, WMMEDIATYPE_Video), 0u);

    CComPtr<IWMStreamConfig> found;
    ASSERT_EQ(GetStream(profile, WMMEDIATYPE_Audio, &found), S_OK);
    EXPECT_TRUE(EqualStreams(found, audio));
    // The rate read through the profile includes the overhead: a stream of 16000 would give 19000.
    EXPECT_EQ(GetStreamBitrate(profile, WMMEDIATYPE_Audio), audioBitrate + GetBitrateOverhead(audioBitrate));
    EXPECT_EQ(GetStreamBitrate(static_cast<IWMStreamConfig*>(nullptr)), 0u);
}

TEST_F(WmUtilsTest, EqualStreamsComparesRatesWindowsAndWaveFields)
{
    const int wma = AudioCodec(WMMEDIASUBTYPE_WMAudioV2);
    ASSERT_GE(wma, 0);
    CComPtr<IWMStreamConfig> a = Format(wma, 0), b = Format(wma, 0), other = Format(wma, 1);
    EXPECT_TRUE(EqualStreams(a, b));
    EXPECT_FALSE(EqualStreams(a, other));
    b->SetBufferWindow(1234);
    EXPECT_FALSE(EqualStreams(a, b));
    // Puts back the window the codec's format came with, as the next assertion confirms. The pair
    // must be equal again, or the later difference could not be put down to the channel count.
    b->SetBufferWindow(3000);
    ASSERT_TRUE(EqualStreams(a, b));

    // One field of the wave format changed: the channel count.
    CComQIPtr<IWMMediaProps> props(b);
    DWORD size = 0;
    props->GetMediaType(nullptr, &size);
    std::vector<BYTE> buffer(size);
    auto* type = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    ASSERT_EQ(props->GetMediaType(type, &size), S_OK);
    ASSERT_GE(type->cbFormat, 16u);
    // Byte 2 of a wave format is the low byte of the channel count, and the exclusive or with 3
    // turns 1 into 2 and 2 into 1. The size check above makes sure the byte exists. The pointer
    // leads into the buffer, so the change reaches the stream only through SetMediaType.
    type->pbFormat[2] ^= 3;
    ASSERT_EQ(props->SetMediaType(type), S_OK);
    EXPECT_FALSE(EqualStreams(a, b));
    EXPECT_FALSE(EqualStreams(a, nullptr));
}

TEST_F(WmUtilsTest, CodecNamesBySubtype)
{
    struct Case {
        GUID major;
        GUID subtype;
        HRESULT result;
        const wchar_t* name;
    };
    // The fourth row pairs an audio subtype with the video type: the subtype alone is not enough,
    // it must belong to a codec of the requested kind.
    const Case cases[] = {
        { WMMEDIATYPE_Audio, WMMEDIASUBTYPE_WMAudioV2, S_OK, L"Windows Media Audio 2" },
        { WMMEDIATYPE_Audio, WMMEDIASUBTYPE_WMAudioV1, S_OK, L"Windows Media Audio 1" },
        { WMMEDIATYPE_Video, WMMEDIASUBTYPE_WMV2, S_OK, L"Windows Media Video 8" },
        { WMMEDIATYPE_Video, WMMEDIASUBTYPE_WMAudioV2, E_FAIL, L"" },
        { WMMEDIATYPE_Audio, WMMEDIASUBTYPE_PCM, E_FAIL, L"" },
    };
    for (const Case& c : cases) {
        // Starts with text in it, so the failing rows also prove that the name is cleared and not
        // left over from before.
        CString name(L"stale");
        // The pointer difference prints the index of the failing row.
        EXPECT_EQ(GetCodecName(m_manager, c.major, c.subtype, name), c.result) << int(&c - cases);
        EXPECT_EQ(name, CString(c.name));
    }
    CString name(L"stale");
    EXPECT_EQ(GetCodecName(nullptr, WMMEDIATYPE_Audio, WMMEDIASUBTYPE_WMAudioV2, name), E_FAIL);
    EXPECT_TRUE(name.IsEmpty());
}

} // namespace
