// Profiles read from their text and written back: what a preset embeds
// reads into streams, edits survive a save and a load, and texts that are
// not profiles (or reach outside themselves) are refused.
#include <atlbase.h>
#include <wmsdk.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// As a preset embeds it: WMA 2 sound and WMV 2 pictures of 640 x 480.
const wchar_t* const Broadband =
    L"<profile version=\"589824\" storageformat=\"1\" name=\"Broadband 640x480\" description=\"web &amp; mail\">"
    L"<streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\" streamname=\"Audio "
    L"Stream\" inputname=\"Audio409\" bitrate=\"64000\" bufferwindow=\"5000\" reliabletransport=\"0\" "
    L"decodercomplexity=\"\" rfc1766langid=\"en-us\"><wmmediatype subtype=\"{00000161-0000-0010-8000-00AA00389B71}\" "
    L"bfixedsizesamples=\"1\" btemporalcompression=\"0\" lsamplesize=\"0\"><waveformatex wFormatTag=\"353\" "
    L"nChannels=\"2\" nSamplesPerSec=\"44100\" nAvgBytesPerSec=\"8000\" nBlockAlign=\"371\" wBitsPerSample=\"16\" "
    L"codecdata=\"00000000010000000000\"/></wmmediatype></streamconfig>"
    L"<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"2\" streamname=\"Video "
    L"Stream\" inputname=\"Video409\" bitrate=\"1000000\" bufferwindow=\"5000\"><videomediaprops "
    L"maxkeyframespacing=\"80000000\" quality=\"75\"/><wmmediatype subtype=\"{32564D57-0000-0010-8000-00AA00389B71}\" "
    L"bfixedsizesamples=\"0\" btemporalcompression=\"1\" lsamplesize=\"0\"><videoinfoheader dwbitrate=\"1000000\" "
    L"dwbiterrorrate=\"0\" avgtimeperframe=\"400000\"><rcsource left=\"0\" top=\"0\" right=\"640\" bottom=\"480\"/>"
    L"<rctarget left=\"0\" top=\"0\" right=\"640\" bottom=\"480\"/><bitmapinfoheader biwidth=\"640\" "
    L"biheight=\"480\" biplanes=\"1\" bibitcount=\"24\" bicompression=\"WMV2\" bisizeimage=\"0\" "
    L"bixpelspermeter=\"0\" biypelspermeter=\"0\" biclrused=\"0\" biclrimportant=\"0\"/></videoinfoheader>"
    L"</wmmediatype></streamconfig></profile>";

// Changes only the first match, in a copy of the text. A pattern that is not found fails the test,
// as the unchanged text would otherwise pass for an edited one.
std::wstring Replace(std::wstring text, const std::wstring& what, const std::wstring& with)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::wstring::npos) << "no " << std::string(what.begin(), what.end());
    // EXPECT_NE does not stop the function, and replace() at npos would throw.
    if (at != std::wstring::npos)
        text.replace(at, what.size(), with);
    return text;
}

class ProfileTextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(WMCreateProfileManager(&m_manager), S_OK); }

    // Asks for the length with no buffer, then fills a buffer of that size. The length counts
    // characters, the closing null among them.
    std::wstring Save(IWMProfile* profile)
    {
        DWORD length = 0;
        EXPECT_EQ(m_manager->SaveProfile(profile, nullptr, &length), S_OK);
        std::wstring text(length, L'\0');
        EXPECT_EQ(m_manager->SaveProfile(profile, text.data(), &length), S_OK);
        // Drops the closing null so that saved texts compare as plain strings. The test for zero
        // keeps length - 1 from wrapping round.
        text.resize(length ? length - 1 : 0);
        return text;
    }
    // A failed load is reported together with its text and gives back a null pointer, which
    // callers should check before using the profile.
    CComPtr<IWMProfile> Load(const std::wstring& text)
    {
        CComPtr<IWMProfile> profile;
        EXPECT_EQ(m_manager->LoadProfileByData(text.c_str(), &profile), S_OK) << std::string(text.begin(), text.end());
        return profile;
    }
    CComPtr<IWMStreamConfig> Stream(IWMProfile* profile, DWORD index)
    {
        CComPtr<IWMStreamConfig> stream;
        EXPECT_EQ(profile->GetStream(index, &stream), S_OK);
        return stream;
    }
    // Gives the format block as plain bytes and the two GUIDs through the references. The bytes
    // are copied out because the media type lives in a local buffer that ends with the call.
    std::vector<BYTE> Format(IWMStreamConfig* stream, GUID& subtype, GUID& formatType)
    {
        CComQIPtr<IWMMediaProps> props(stream);
        DWORD size = 0;
        props->GetMediaType(nullptr, &size);
        std::vector<BYTE> buffer(size);
        auto* type = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
        EXPECT_EQ(props->GetMediaType(type, &size), S_OK);
        subtype = type->subtype;
        formatType = type->formattype;
        return std::vector<BYTE>(type->pbFormat, type->pbFormat + type->cbFormat);
    }

    CComPtr<IWMProfileManager> m_manager;
};

TEST_F(ProfileTextTest, PresetProfileReadsIntoItsStreams)
{
    CComPtr<IWMProfile> profile = Load(Broadband);
    ASSERT_TRUE(profile);
    WMT_VERSION version {};
    profile->GetVersion(&version);
    // The text's 589824 is 0x00090000, the value of WMT_VER_9_0.
    EXPECT_EQ(version, WMT_VER_9_0);
    // Goes in as the room in characters and comes back as the length used.
    DWORD length = 64;
    WCHAR description[64];
    EXPECT_EQ(profile->GetDescription(description, &length), S_OK);
    // The text holds "web &amp; mail", so the entity has to be decoded on reading.
    EXPECT_STREQ(description, L"web & mail");
    DWORD count = 0;
    profile->GetStreamCount(&count);
    ASSERT_EQ(count, 2u);

    // GetStream takes an index from 0, while the stream's own number in the text starts at 1.
    CComPtr<IWMStreamConfig> audio = Stream(profile, 0);
    GUID type {}, subtype {}, formatType {};
    WORD number = 0;
    DWORD bitrate = 0;
    audio->GetStreamType(&type);
    audio->GetStreamNumber(&number);
    audio->GetBitrate(&bitrate);
    EXPECT_EQ(type, WMMEDIATYPE_Audio);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(bitrate, 64000u);
    std::vector<BYTE> wave = Format(audio, subtype, formatType);
    EXPECT_EQ(subtype, WMMEDIASUBTYPE_WMAudioV2);
    EXPECT_EQ(formatType, WMFORMAT_WaveFormatEx);
    // A WAVEFORMATEX takes 18 bytes, and the 20 hex digits of codecdata add 10 more.
    ASSERT_EQ(wave.size(), 18u + 10u);
    // The fields in little-endian order: 353 is 0x0161, two channels, 44100 is 0xAC44, 8000 is
    // 0x1F40, 371 is 0x0173, 16 bits, and last the count of 10 extra bytes.
    const BYTE waveHead[18] = { 0x61, 1, 2, 0, 0x44, 0xAC, 0, 0, 0x40, 0x1F, 0, 0, 0x73, 1, 16, 0, 10, 0 };
    EXPECT_EQ(std::memcmp(wave.data(), waveHead, 18), 0);
    // The fifth byte of codecdata is 01, and it lands at 18 + 4 = 22.
    EXPECT_EQ(wave[22], 1);

    CComPtr<IWMStreamConfig> video = Stream(profile, 1);
    std::vector<BYTE> info = Format(video, subtype, formatType);
    EXPECT_EQ(subtype, WMMEDIASUBTYPE_WMV2);
    EXPECT_EQ(formatType, WMFORMAT_VideoInfo);
    // A VIDEOINFOHEADER is 48 bytes of rectangles, rates and frame time, then a BITMAPINFOHEADER
    // of 40.
    ASSERT_EQ(info.size(), 88u);
    LONG width = 0, height = 0;
    LONGLONG frameTime = 0;
    DWORD compression = 0;
    // Two rectangles of 16 bytes and two DWORDs put the frame time at 40. The bitmap header starts
    // at 48 with its size field, so width is at 52, height at 56 and compression at 64.
    std::memcpy(&frameTime, info.data() + 40, 8);
    std::memcpy(&width, info.data() + 52, 4);
    std::memcpy(&height, info.data() + 56, 4);
    std::memcpy(&compression, info.data() + 64, 4);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Counted in units of 100 ns: 400000 is 40 ms, or 25 pictures a second.
    EXPECT_EQ(frameTime, 400000);
    // The letters W, M, V, 2 are the bytes 57 4D 56 32, read as one little-endian number.
    EXPECT_EQ(compression, 0x32564D57u);
    CComQIPtr<IWMVideoMediaProps> pictures(video);
    LONGLONG spacing = 0;
    DWORD quality = 0;
    pictures->GetMaxKeyFrameSpacing(&spacing);
    pictures->GetQuality(&quality);
    EXPECT_EQ(spacing, 80000000);
    EXPECT_EQ(quality, 75u);
}

TEST_F(ProfileTextTest, SavedTextReadsBackToTheSameText)
{
    CComPtr<IWMProfile> profile = Load(Broadband);
    // The saved text is the yardstick, not Broadband itself, because the writer may lay out the
    // same profile in its own way.
    const std::wstring once = Save(profile);
    EXPECT_EQ(Save(Load(once)), once);
    // Laid out otherwise, it says the same.
    const std::wstring spaced = L"\xFEFF<?xml version=\"1.0\"?>\r\n<!-- a preset's -->\n"
        + Replace(Replace(Broadband, L"<streamconfig", L"\n  <streamconfig"), L"version=\"589824\"",
                  L"version = '589824'")
        + L"\n";
    // The byte order mark, XML declaration, comment, line breaks, single quotes and spaces round
    // the equals sign must all leave no trace in the saved text.
    EXPECT_EQ(Save(Load(spaced)), once);
}

TEST_F(ProfileTextTest, EditsToTheLiveProfileSurviveSaveAndLoad)
{
    CComPtr<IWMProfile> profile = Load(Broadband);
    CComPtr<IWMStreamConfig> video = Stream(profile, 1);
    video->SetBitrate(250000);
    // The largest DWORD shows that the window is written and read as unsigned: it must come back
    // as 4294967295, not as -1 or a refusal.
    video->SetBufferWindow(0xFFFFFFFF);
    CComQIPtr<IWMVideoMediaProps>(video)->SetMaxKeyFrameSpacing(30000000);
    CComQIPtr<IWMVideoMediaProps>(video)->SetQuality(40);
    CComQIPtr<IWMPropertyVault> vault(video);
    BOOL on = TRUE;
    DWORD level = 85;
    vault->SetProperty(g_wszVBREnabled, WMT_TYPE_BOOL, reinterpret_cast<BYTE*>(&on), 4);
    vault->SetProperty(g_wszVBRQuality, WMT_TYPE_DWORD, reinterpret_cast<BYTE*>(&level), 4);
    // Each of these marks has a meaning in XML, so the name only survives if it is escaped on
    // saving and decoded on loading.
    video->SetStreamName(L"<\"pictures\" & more>");
    // The edits above were made on the stream object; this call carries them into the profile, and
    // Save writes the profile.
    ASSERT_EQ(profile->ReconfigStream(video), S_OK);

    // The loaded profile is a temporary that is let go at the end of this statement, so the stream
    // has to stay usable without the test holding its profile.
    CComPtr<IWMStreamConfig> read = Stream(Load(Save(profile)), 1);
    DWORD bitrate = 0, window = 0, quality = 0, readLevel = 0, size = 4;
    LONGLONG spacing = 0;
    WMT_ATTR_DATATYPE type {};
    read->GetBitrate(&bitrate);
    read->GetBufferWindow(&window);
    CComQIPtr<IWMVideoMediaProps>(read)->GetMaxKeyFrameSpacing(&spacing);
    CComQIPtr<IWMVideoMediaProps>(read)->GetQuality(&quality);
    EXPECT_EQ(CComQIPtr<IWMPropertyVault>(read)->GetPropertyByName(g_wszVBRQuality, &type,
                                                                    reinterpret_cast<BYTE*>(&readLevel), &size),
              S_OK);
    WCHAR name[64];
    WORD nameLength = 64;
    read->GetStreamName(name, &nameLength);
    EXPECT_EQ(bitrate, 250000u);
    EXPECT_EQ(window, 0xFFFFFFFFu);
    EXPECT_EQ(spacing, 30000000);
    EXPECT_EQ(quality, 40u);
    EXPECT_EQ(type, WMT_TYPE_DWORD);
    EXPECT_EQ(readLevel, 85u);
    EXPECT_STREQ(name, L"<\"pictures\" & more>");
}

TEST_F(ProfileTextTest, SaveProfileAsksForRoomFirst)
{
    CComPtr<IWMProfile> profile = Load(Broadband);
    DWORD length = 0;
    ASSERT_EQ(m_manager->SaveProfile(profile, nullptr, &length), S_OK);
    std::wstring text(length, L'\0');
    // One character too few, just the room for the closing null, must already be refused, and the
    // length must then say what is needed.
    DWORD shorter = length - 1;
    EXPECT_EQ(m_manager->SaveProfile(profile, text.data(), &shorter), ASF_E_BUFFERTOOSMALL);
    EXPECT_EQ(shorter, length);
    // A missing profile is refused even though the buffer is large enough.
    EXPECT_EQ(m_manager->SaveProfile(nullptr, text.data(), &length), E_POINTER);
    // An empty profile of the manager's own saves too.
    CComPtr<IWMProfile> empty;
    ASSERT_EQ(m_manager->CreateEmptyProfile(WMT_VER_8_0, &empty), S_OK);
    // There is no fixed text to compare with here, so the profile is checked against its own save
    // after a round trip.
    EXPECT_EQ(Save(Load(Save(empty))), Save(empty));
}

TEST_F(ProfileTextTest, TextsThatAreNotProfilesAreRefused)
{
    const std::wstring deep = std::wstring(40, L'<') + L"a>";
    // Well-formed XML, 21 levels deep with the profile element, so its refusal cannot come from
    // broken markup.
    std::wstring nested = L"<profile version=\"589824\">";
    for (int i = 0; i < 20; ++i)
        nested += L"<x>";
    for (int i = 0; i < 20; ++i)
        nested += L"</x>";
    nested += L"</profile>";
    // The first cases break the markup or use parts of XML that a profile may not have, such as a
    // DOCTYPE or CDATA. Those built from Broadband change one thing in a text the other tests
    // load, so the refusal must come from that change. Many sit just past a limit: stream numbers
    // 0 and 64 lie either side of 1 to 63, 4294967296 is one more than a DWORD holds, and quality
    // 101 is one over 100. The renamed header elements close themselves, so the XML stays well
    // formed and only the header is missing.
    const std::wstring cases[] = {
        L"",
        L"not xml",
        L"<other version=\"589824\"/>",
        L"<profile/>",
        L"<profile version=\"1\"/>",
        L"<profile version=\"589824\">",
        L"<profile version=\"589824\"></profiles>",
        L"<profile version=\"589824\" name=\"a\" name=\"b\"/>",
        L"<profile version=\"589824\" name=\"&bogus;\"/>",
        L"<profile version=\"589824\" name=\"&#0;\"/>",
        L"<profile version=\"589824\" name=\"a<b\"/>",
        L"<profile version=\"589824\"/><profile version=\"589824\"/>",
        L"<!DOCTYPE profile [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><profile version=\"589824\" name=\"&x;\"/>",
        L"<!DOCTYPE profile [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><profile version=\"589824\"/>",
        L"<?php no ?><profile version=\"589824\"/>",
        L"<profile version=\"589824\"><![CDATA[x]]></profile>",
        L"<profile version=\"589824\"><?pi x?></profile>",
        L"<profile version=\"99999999999999999999999\"/>",
        deep,
        nested,
        Replace(Broadband, L"streamnumber=\"1\"", L"streamnumber=\"0\""),
        Replace(Broadband, L"streamnumber=\"1\"", L"streamnumber=\"64\""),
        Replace(Broadband, L"streamnumber=\"2\"", L"streamnumber=\"1\""),
        Replace(Broadband, L"bitrate=\"64000\"", L"bitrate=\"-5\""),
        Replace(Broadband, L"bitrate=\"64000\"", L"bitrate=\"4294967296\""),
        Replace(Broadband, L"{73647561-0000-0010-8000-00AA00389B71}", L"{73647561-0000-0010-8000-00AA00389B7}"),
        Replace(Broadband, L"{73647561-0000-0010-8000-00AA00389B71}", L"{12345678-0000-0010-8000-00AA00389B71}"),
        Replace(Broadband, L"<waveformatex", L"<nowave"),
        Replace(Broadband, L"nChannels=\"2\"", L"nChannels=\"0\""),
        Replace(Broadband, L"codecdata=\"00000000010000000000\"", L"codecdata=\"0\""),
        Replace(Broadband, L"bicompression=\"WMV2\"", L"bicompression=\"WMV\""),
        Replace(Broadband, L"<bitmapinfoheader", L"<bitmap"),
        Replace(Broadband, L"quality=\"75\"", L"quality=\"101\""),
    };
    // Every case must give the same error code, so callers need not tell broken XML from a bad
    // stream.
    for (const std::wstring& text : cases) {
        CComPtr<IWMProfile> profile;
        EXPECT_EQ(m_manager->LoadProfileByData(text.c_str(), &profile), NS_E_INVALID_PROFILE)
            << std::string(text.begin(), text.end());
        // A refused text must leave the out pointer null, with no half-read profile handed over.
        EXPECT_FALSE(profile);
    }
    CComPtr<IWMProfile> profile;
    // Null arguments have codes of their own, apart from the one for a bad text.
    EXPECT_EQ(m_manager->LoadProfileByData(nullptr, &profile), E_INVALIDARG);
    EXPECT_EQ(m_manager->LoadProfileByData(Broadband, nullptr), E_POINTER);
}

} // namespace
