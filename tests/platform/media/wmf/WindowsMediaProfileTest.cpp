// The format layer's profiles, stream configurations, property vaults and
// codec information; offered formats checked by encoding them with ffmpeg.
#include <atlbase.h>
#include <wmsdk.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The leading fields of a WAVEFORMATEX, in its order; Wave() copies them one by one, so this
// struct's own layout does not matter.
struct WaveFields {
    WORD tag;
    WORD channels;
    DWORD rate;
    DWORD bytesPerSecond;
};

// Gives the whole block: the WM_MEDIA_TYPE with its format bytes behind it. Its pbFormat points
// into this same storage, so keep the returned vector alive while using it; a copy of the vector
// would still point into the first one.
std::vector<BYTE> MediaType(IWMStreamConfig* config)
{
    CComQIPtr<IWMMediaProps> props(config);
    DWORD size = 0;
    EXPECT_EQ(props->GetMediaType(nullptr, &size), S_OK);
    std::vector<BYTE> buffer(size);
    EXPECT_EQ(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data()), &size), S_OK);
    return buffer;
}

WaveFields Wave(IWMStreamConfig* config)
{
    const std::vector<BYTE> buffer = MediaType(config);
    const auto* type = reinterpret_cast<const WM_MEDIA_TYPE*>(buffer.data());
    WaveFields w {};
    EXPECT_EQ(type->formattype, WMFORMAT_WaveFormatEx);
    EXPECT_GE(type->cbFormat, 18u);
    // EXPECT_GE lets the function go on after a short format, so this guards the reads. The four
    // fields end at byte 12, and a shorter block leaves them zero.
    if (type->cbFormat >= 12) {
        std::memcpy(&w.tag, type->pbFormat, 2);
        std::memcpy(&w.channels, type->pbFormat + 2, 2);
        std::memcpy(&w.rate, type->pbFormat + 4, 4);
        std::memcpy(&w.bytesPerSecond, type->pbFormat + 8, 4);
    }
    return w;
}

class WindowsMediaProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(WMCreateProfileManager(&m_manager), S_OK);
        // Assigning an IUnknown makes the CComQIPtr ask the manager for IWMCodecInfo3. If the
        // manager lacks it the pointer is simply null, which the next line catches.
        m_codecs = static_cast<IUnknown*>(m_manager.p);
        ASSERT_TRUE(m_codecs);
    }
    CComPtr<IWMProfileManager> m_manager;
    CComQIPtr<IWMCodecInfo3> m_codecs;
};

TEST_F(WindowsMediaProfileTest, AudioFormatsAreOnesFFmpegWritesIntoWindowsMediaFiles)
{
    if (!TestSupport::HasProgram("ffmpeg") || !TestSupport::HasProgram("ffprobe"))
        GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    struct Known {
        WORD tag;
        const char* encoder;
    };
    // Pairs each format tag with the ffmpeg encoder that writes it. A codec offering any other tag
    // fails the test below, so a new one needs a row here.
    const Known known[] = { { 0x0160, "wmav1" }, { 0x0161, "wmav2" }, { 0x0055, "libmp3lame" } };
    TestSupport::TempFolder folder;
    DWORD codecCount = 0;
    ASSERT_EQ(m_codecs->GetCodecInfoCount(WMMEDIATYPE_Audio, &codecCount), S_OK);
    ASSERT_GE(codecCount, 2u);
    for (DWORD c = 0; c < codecCount; ++c) {
        DWORD formatCount = 0;
        ASSERT_EQ(m_codecs->GetCodecFormatCount(WMMEDIATYPE_Audio, c, &formatCount), S_OK);
        // With no formats, formatCount - 1 below would wrap to 4294967295. With a single format
        // both indexes are 0 and it is encoded twice.
        ASSERT_GT(formatCount, 0u);
        // The first and the last format of every codec.
        for (DWORD f : { DWORD(0), formatCount - 1 }) {
            CComPtr<IWMStreamConfig> format;
            ASSERT_EQ(m_codecs->GetCodecFormat(WMMEDIATYPE_Audio, c, f, &format), S_OK);
            const WaveFields w = Wave(format);
            DWORD bitrate = 0;
            format->GetBitrate(&bitrate);
            // The stream's bitrate and the wave header must agree: 8000 bytes a second go with
            // 64000 bits.
            EXPECT_EQ(w.bytesPerSecond * 8, bitrate);
            const Known* k = nullptr;
            for (const Known& candidate : known)
                if (candidate.tag == w.tag)
                    k = &candidate;
            ASSERT_NE(k, nullptr) << "tag " << w.tag;
            // One file name serves every turn; the -y option lets ffmpeg overwrite the last
            // result.
            const std::string out = folder.Native("format.asf");
            // Encodes half a second of tone with exactly the offered rate, channels and bitrate;
            // an exit code other than 0 means ffmpeg would not take the format.
            ASSERT_EQ(TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                "sine=frequency=440:duration=0.5", "-c:a", k->encoder, "-b:a",
                                                std::to_string(bitrate), "-ar", std::to_string(w.rate), "-ac",
                                                std::to_string(w.channels), "-f", "asf", out }),
                      0)
                << k->encoder << " " << bitrate << " " << w.rate;
            // A clean exit alone does not show what was written, so ffprobe reads the file back.
            // It prints lines such as "sample_rate=44100", which are searched for below.
            std::string probe;
            TestSupport::RunProgram({ "ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels", "-of",
                                      "default=nw=1", out },
                                    &probe);
            EXPECT_NE(probe.find("sample_rate=" + std::to_string(w.rate)), std::string::npos) << probe;
            EXPECT_NE(probe.find("channels=" + std::to_string(w.channels)), std::string::npos) << probe;
        }
    }
}

TEST_F(WindowsMediaProfileTest, EnumerationSettingsChooseTheOfferedFormats)
{
    DWORD codecCount = 0;
    ASSERT_EQ(m_codecs->GetCodecInfoCount(WMMEDIATYPE_Audio, &codecCount), S_OK);
    for (DWORD c = 0; c < codecCount; ++c) {
        DWORD constant = 0, quality = 0, twoPass = 0;
        // The plain count comes first because the settings made below stay with m_codecs and
        // change what later calls report.
        ASSERT_EQ(m_codecs->GetCodecFormatCount(WMMEDIATYPE_Audio, c, &constant), S_OK);
        const BOOL enabled = TRUE;
        ASSERT_EQ(m_codecs->SetCodecEnumerationSetting(WMMEDIATYPE_Audio, c, g_wszVBREnabled, WMT_TYPE_BOOL,
                                                       reinterpret_cast<const BYTE*>(&enabled), 4),
                  S_OK);
        ASSERT_EQ(m_codecs->GetCodecFormatCount(WMMEDIATYPE_Audio, c, &quality), S_OK);
        // Variable bitrate is still switched on here, so this count is for both settings together.
        const DWORD passes = 2;
        ASSERT_EQ(m_codecs->SetCodecEnumerationSetting(WMMEDIATYPE_Audio, c, g_wszNumPasses, WMT_TYPE_DWORD,
                                                       reinterpret_cast<const BYTE*>(&passes), 4),
                  S_OK);
        ASSERT_EQ(m_codecs->GetCodecFormatCount(WMMEDIATYPE_Audio, c, &twoPass), S_OK);
        EXPECT_GT(constant, 0u);
        EXPECT_EQ(twoPass, 0u); // nothing here encodes in two passes
        if (quality > 0) {
            CComPtr<IWMStreamConfig> format;
            // The setting for two passes is still in force and leaves an empty list, so even index
            // 0 is out of range although the count before it was above zero.
            ASSERT_EQ(m_codecs->GetCodecFormat(WMMEDIATYPE_Audio, c, 0, &format), E_INVALIDARG);
        }
    }
    // Settings the codecs do not know, and codecs that are not there.
    const DWORD one = 1;
    EXPECT_EQ(m_codecs->SetCodecEnumerationSetting(WMMEDIATYPE_Audio, 0, L"_OTHER", WMT_TYPE_DWORD,
                                                   reinterpret_cast<const BYTE*>(&one), 4),
              E_INVALIDARG);
    // Indexes run from 0, so codecCount is the first one past the end.
    EXPECT_EQ(m_codecs->SetCodecEnumerationSetting(WMMEDIATYPE_Audio, codecCount, g_wszNumPasses, WMT_TYPE_DWORD,
                                                   reinterpret_cast<const BYTE*>(&one), 4),
              E_INVALIDARG);
    DWORD count = 0;
    // This GUID names a format block, not a kind of stream, so it must be refused rather than
    // counted as zero codecs.
    EXPECT_EQ(m_codecs->GetCodecInfoCount(WMFORMAT_WaveFormatEx, &count), E_INVALIDARG);
}

TEST_F(WindowsMediaProfileTest, ProfilesKeepCopiesUntilReconfigured)
{
    CComPtr<IWMProfile> profile;
    ASSERT_EQ(m_manager->CreateEmptyProfile(WMT_VER_9_0, &profile), S_OK);
    CComPtr<IWMStreamConfig> stream;
    ASSERT_EQ(profile->CreateNewStream(WMMEDIATYPE_Video, &stream), S_OK);
    EXPECT_EQ(profile->AddStream(stream), NS_E_INVALID_STREAM); // no number yet
    // AddStream needs a number that is set and not yet taken in this profile, so this has to come
    // before the add.
    ASSERT_EQ(stream->SetStreamNumber(2), S_OK);
    ASSERT_EQ(stream->SetBitrate(300000), S_OK);
    ASSERT_EQ(profile->AddStream(stream), S_OK);
    EXPECT_EQ(profile->AddStream(stream), NS_E_INVALID_STREAM); // number taken
    // 64 is the first number above the highest that an ASF stream may have, 63.
    EXPECT_EQ(stream->SetStreamNumber(64), NS_E_INVALID_STREAM);

    // Changes only the test's own object. The profile took a copy when the stream was added, so it
    // still answers 300000 until ReconfigStream brings it the new value.
    stream->SetBitrate(100000);
    CComPtr<IWMStreamConfig> held;
    ASSERT_EQ(profile->GetStreamByNumber(2, &held), S_OK);
    DWORD bitrate = 0;
    held->GetBitrate(&bitrate);
    EXPECT_EQ(bitrate, 300000u);
    ASSERT_EQ(profile->ReconfigStream(stream), S_OK);
    // The address of a CComPtr may only be taken while it is empty; writing over a held pointer
    // would lose its reference.
    held.Release();
    ASSERT_EQ(profile->GetStream(0, &held), S_OK);
    held->GetBitrate(&bitrate);
    EXPECT_EQ(bitrate, 100000u);

    ASSERT_EQ(profile->RemoveStream(stream), S_OK);
    // Starts away from zero, so that the zero checked below must have been written by the call.
    DWORD count = 9;
    profile->GetStreamCount(&count);
    EXPECT_EQ(count, 0u);
    held.Release();
    EXPECT_EQ(profile->GetStream(0, &held), E_INVALIDARG);

    ASSERT_EQ(profile->SetName(L"Camera"), S_OK);
    DWORD length = 0;
    ASSERT_EQ(profile->GetName(nullptr, &length), S_OK);
    // Six letters and the closing null.
    EXPECT_EQ(length, 7u);
    WCHAR small[3];
    // Goes in as the room there is. The failing call must raise it to 7, because the next call
    // passes the same variable on for the larger buffer.
    length = 3;
    EXPECT_EQ(profile->GetName(small, &length), ASF_E_BUFFERTOOSMALL);
    WCHAR name[7];
    ASSERT_EQ(profile->GetName(name, &length), S_OK);
    EXPECT_EQ(std::wstring(name), L"Camera");
}

TEST_F(WindowsMediaProfileTest, VaultsCheckSizesAndCopy)
{
    CComPtr<IWMProfile> profile;
    ASSERT_EQ(m_manager->CreateEmptyProfile(WMT_VER_9_0, &profile), S_OK);
    CComPtr<IWMStreamConfig> a, b;
    ASSERT_EQ(profile->CreateNewStream(WMMEDIATYPE_Audio, &a), S_OK);
    ASSERT_EQ(profile->CreateNewStream(WMMEDIATYPE_Audio, &b), S_OK);
    CComQIPtr<IWMPropertyVault> va(a), vb(b);
    DWORD value = 44;
    WORD shortValue = 1;
    // A DWORD property must come with exactly four bytes; two are refused, and the name is not
    // used until the next line sets it properly.
    EXPECT_EQ(va->SetProperty(L"_RMAX", WMT_TYPE_DWORD, reinterpret_cast<BYTE*>(&shortValue), 2), E_INVALIDARG);
    ASSERT_EQ(va->SetProperty(L"_RMAX", WMT_TYPE_DWORD, reinterpret_cast<BYTE*>(&value), 4), S_OK);

    // Set to another type first, so the check below shows that the call wrote the real one.
    WMT_ATTR_DATATYPE type = WMT_TYPE_BINARY;
    DWORD size = 0;
    ASSERT_EQ(va->GetPropertyByName(L"_RMAX", &type, nullptr, &size), S_OK);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, WMT_TYPE_DWORD);
    BYTE one = 0;
    // Now it states the room in the buffer, one byte where the value needs four.
    size = 1;
    EXPECT_EQ(va->GetPropertyByName(L"_RMAX", &type, &one, &size), ASF_E_BUFFERTOOSMALL);
    // A name that was never set has its own error, so it cannot be taken for an empty value.
    EXPECT_EQ(va->GetPropertyByName(L"_BMAX", &type, nullptr, &size), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));

    ASSERT_EQ(vb->CopyPropertiesFrom(va), S_OK);
    ASSERT_EQ(vb->CopyPropertiesFrom(vb), S_OK); // from itself: unchanged
    DWORD read = 0, count = 0;
    size = 4;
    ASSERT_EQ(vb->GetPropertyByName(L"_RMAX", &type, reinterpret_cast<BYTE*>(&read), &size), S_OK);
    EXPECT_EQ(read, 44u);
    vb->GetPropertyCount(&count);
    // Still one property: neither the copy from the other vault nor the copy from itself added a
    // second entry.
    EXPECT_EQ(count, 1u);

    // A media type whose buffer is too small is not written at all.
    CComQIPtr<IWMMediaProps> props(a);
    std::vector<BYTE> format(20, 0xAB);
    WM_MEDIA_TYPE mt {};
    mt.majortype = WMMEDIATYPE_Audio;
    mt.formattype = WMFORMAT_WaveFormatEx;
    mt.cbFormat = ULONG(format.size());
    mt.pbFormat = format.data();
    ASSERT_EQ(props->SetMediaType(&mt), S_OK);
    // One byte short of the 20 that the format needs. The fill of 0x11 makes any write into the
    // buffer show up in the comparison below.
    std::vector<BYTE> buffer(sizeof(WM_MEDIA_TYPE) + 19, 0x11);
    size = DWORD(buffer.size());
    EXPECT_EQ(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data()), &size), ASF_E_BUFFERTOOSMALL);
    // The refused call still reports the full size needed, header and format together.
    EXPECT_EQ(size, sizeof(WM_MEDIA_TYPE) + 20);
    EXPECT_EQ(buffer, std::vector<BYTE>(sizeof(WM_MEDIA_TYPE) + 19, 0x11));
    // cbFormat still says 20 bytes, so a null pointer contradicts it and the type is refused.
    mt.pbFormat = nullptr;
    EXPECT_EQ(props->SetMediaType(&mt), E_INVALIDARG);
}

} // namespace
