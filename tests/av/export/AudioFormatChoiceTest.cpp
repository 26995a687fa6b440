// The audio compressor's output format: the choice among what a compressor
// offers (channels, then the nearest rate, then bits, then the nearest bit
// rate), and what an option set learns from the system's IMA ADPCM
// compressor: the list of its formats and the one chosen.
#include "ExportTestSupport.h"

#include "export/ExportConfig.h"
#include "export/Exporter.h"
#include "export/exporters/DShowExporter.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>

using namespace QuarnAV;
using Values = DX::CDShowExporter::AudioFormatValues;

namespace {

TEST(AudioFormatChoice, ChannelsThenNearestRateThenBitsThenNearestBitRate)
{
    // bit rate, rate, bits, channels
    const std::vector<Values> offered = {
        { 88000, 22050, 4, 1 },  { 176000, 22050, 4, 2 }, { 176000, 44100, 4, 1 },
        { 353000, 44100, 4, 2 }, { 700000, 44100, 8, 2 }, { 384000, 48000, 4, 2 },
        { 64000, 8000, 4, 2 },
    };
    struct Case
    {
        const char* name;
        LONG bitRate, rate, bits, channels;
        int chosen;
    };
    const Case cases[] = {
        { "stereo 44100: the 2-channel 44100 formats, then the bit rate", 360000, 44100, 16, 2, 3 },
        { "8 bits asked keeps the 8-bit format", 0, 44100, 8, 2, 4 },
        { "32000 Hz: 22050 is nearer than 44100", 0, 32000, 16, 2, 1 },
        { "no format of the channels: all channels stay", 0, 22050, 16, 6, 0 },
        { "equally near rates: the first", 0, 46050, 16, 2, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DX::CDShowExporter::ChooseAudioFormat(offered, c.bitRate, c.rate, c.bits, c.channels), c.chosen);
    }
    EXPECT_EQ(DX::CDShowExporter::ChooseAudioFormat({}, 0, 44100, 16, 2), -1);
}

TEST(AudioFormatChoice, TheOptionSetLearnsTheCompressorsFormatsAndTheChosenOne)
{
    exporttest::EnsureCom();
    Kernel::CPtr<CExportConfig> config = new CExportConfig;
    config->CreateExportOptions(CExportOptions::FileType_Wav);
    CExportOptions* options = config->GetExportOptions();
    ASSERT_NE(options, nullptr);
    options->Set(GO_FileName, CString(L"/tmp/never-written.wav"));
    options->Set(GO_IncludeAudio, true);
    options->Set(GO_AudioSamplingRate, 32000L);
    options->Set(GO_AudioCompressionFormat, CString(L"1,2,3,4"));

    // Without a compressor the list and the text are empty.
    ASSERT_TRUE(config->Start());
    CStringList formats;
    options->GetList(GO_AudioCompressionFormat, formats);
    EXPECT_TRUE(formats.IsEmpty());
    CString text;
    options->Get(GO_AudioCompressionFormat, text);
    EXPECT_TRUE(text.IsEmpty());
    config->Stop();

    options->Set(GO_AudioCompressor, CString(L"IMA ADPCM"));
    ASSERT_TRUE(config->Start());
    options->GetList(GO_AudioCompressionFormat, formats);
    EXPECT_GE(formats.GetCount(), 10);
    options->Get(GO_AudioCompressionFormat, text);
    long rate = 0, bits = 0;
    options->Get(GO_AudioSamplingRate, rate);
    options->Get(GO_AudioBitdepth, bits);
    EXPECT_EQ(rate, 32000);
    EXPECT_EQ(bits, 4);
    EXPECT_NE(text.Find(L",32000,4,2"), -1) << text.GetString();
    // The engine makes 16-bit sound for it.
    EXPECT_EQ(config->GetExporter()->GetAudioStreamInfo().GetPCMFormat().GetBitsPerSample(), 16);
    EXPECT_EQ(config->GetBitRate(), -1);
    config->Stop();
}

} // namespace
