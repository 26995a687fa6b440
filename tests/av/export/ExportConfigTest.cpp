// The export configuration: Start prepares the exporter's graph for the codec
// questions (only the outermost Start and Stop of a nest build and tear it
// down), the questions answer what that graph will write, and a
// configuration without an option set or with a compressor the system lacks
// does not start.
#include "ExportTestSupport.h"

#include "export/ExportConfig.h"
#include "export/Exporter.h"
#include "export/options/GraphOptionIds.h"

#include <gtest/gtest.h>
#include <vnquicktime.h>
#include <windows.h>

using namespace QuarnAV;

namespace {

TEST(ExportConfig, TheBitRateIsThatOfTheGraphBetweenStartAndStop)
{
    exporttest::EnsureCom();
    struct Case
    {
        const char* name;
        SIZE size;
        double rate;
        long samplesPerSecond;
        const wchar_t* videoCompressor;
        const wchar_t* audioCompressor;
        bool starts;
        long bitRate;
    };
    const Case cases[] = {
        { "uncompressed 24 bits with 16-bit stereo", { 320, 240 }, 25.0, 44100, L"", L"", true, 47491200 },
        { "DV", { 720, 576 }, 25.0, 48000, L"DV Video Encoder", L"", true, 28886480 },
        { "an audio compressor the system lacks", { 320, 240 }, 25.0, 44100, L"", L"No Such Codec", false, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kernel::CPtr<CExportConfig> config = new CExportConfig;
        config->CreateExportOptions(CExportOptions::FileType_Avi);
        CExportOptions* options = config->GetExportOptions();
        ASSERT_NE(options, nullptr);
        options->Set(GO_FileName, CString(L"/tmp/never-written.avi"));
        options->Set(GO_IncludeVideo, true);
        options->Set(GO_IncludeAudio, true);
        options->Set(GO_VideoSize, c.size);
        options->Set(GO_FrameRate, c.rate);
        options->Set(GO_AudioSamplingRate, c.samplesPerSecond);
        options->Set(GO_VideoCompressor, CString(c.videoCompressor));
        options->Set(GO_AudioCompressor, CString(c.audioCompressor));
        EXPECT_EQ(config->Start(), c.starts);
        EXPECT_EQ(config->GetStartCount(), c.starts ? 1 : 0);
        if (!c.starts)
            continue;
        EXPECT_EQ(config->GetBitRate(), c.bitRate);
        EXPECT_EQ(config->GetExporter()->IsDVOutput(), c.bitRate == 28886480);
        EXPECT_FALSE(config->CanShowCodecProperties(nullptr, false));
        // Nested: only the last Stop tears down; the exporter stays.
        EXPECT_TRUE(config->Start());
        config->Stop();
        EXPECT_EQ(config->GetStartCount(), 1);
        config->Stop();
        EXPECT_EQ(config->GetStartCount(), 0);
        EXPECT_NE(config->GetExporter(), nullptr);
    }
}

TEST(ExportConfig, WithoutAnOptionSetNothingStartsAndTheQuestionsHaveNoAnswer)
{
    CExportConfig config;
    config.CreateExportOptions(CExportOptions::FileType(4));
    EXPECT_EQ(config.GetExportOptions(), nullptr);
    EXPECT_FALSE(config.Start());
    EXPECT_EQ(config.GetBitRate(), -1);
    EXPECT_FALSE(config.SupportsVideoCompressionQuality());
    // A Stop without a Start counts below zero and tears nothing down.
    config.Stop();
    EXPECT_EQ(config.GetStartCount(), -1);
}

// The MJPEG compressor's page, answered as a person would: the quality the
// option set gives shows in it, and what the user sets there is kept by the
// exporter across Stop and Start and given to the compressor of the next
// graph. Uncompressed sound has no pages.
TEST(ExportConfig, SettingsMadeInACompressorsPageSurviveStopAndApplyToTheNextGraph)
{
    exporttest::EnsureCom();
    static int shown;
    Kernel::CPtr<CExportConfig> config = new CExportConfig;
    config->CreateExportOptions(CExportOptions::FileType_Avi);
    CExportOptions* options = config->GetExportOptions();
    ASSERT_NE(options, nullptr);
    options->Set(GO_FileName, CString(L"/tmp/never-written.avi"));
    options->Set(GO_IncludeVideo, true);
    options->Set(GO_IncludeAudio, true);
    options->Set(GO_VideoSize, SIZE { 320, 240 });
    options->Set(GO_VideoCompressor, CString(L"MJPEG Compressor"));
    options->Set(GO_VideoQuality, 0.4);
    ASSERT_TRUE(config->Start());
    EXPECT_TRUE(config->SupportsVideoCompressionQuality());
    EXPECT_TRUE(config->CanShowCodecProperties(nullptr, true));
    EXPECT_FALSE(config->CanShowCodecProperties(nullptr, false));
    shown = -1;
    VnSetQuickTimeDialogAnswer([](void* hwnd) {
        shown = int(GetDlgItemInt(static_cast<HWND>(hwnd), 101, nullptr, FALSE));
        SetDlgItemInt(static_cast<HWND>(hwnd), 101, 10, FALSE);
        return IDOK;
    });
    config->ShowCodecProperties(nullptr, true);
    EXPECT_NEAR(shown, 40, 1);
    config->Stop();

    // A new graph, a new compressor: it has the page's quality.
    ASSERT_TRUE(config->Start());
    shown = -1;
    VnSetQuickTimeDialogAnswer([](void* hwnd) {
        shown = int(GetDlgItemInt(static_cast<HWND>(hwnd), 101, nullptr, FALSE));
        return IDCANCEL;
    });
    config->ShowCodecProperties(nullptr, true);
    EXPECT_NEAR(shown, 10, 1);
    VnSetQuickTimeDialogAnswer(nullptr);
    config->Stop();

    // Without a video compressor there is no page and no quality.
    options->Set(GO_VideoCompressor, CString(L""));
    ASSERT_TRUE(config->Start());
    EXPECT_FALSE(config->SupportsVideoCompressionQuality());
    EXPECT_FALSE(config->CanShowCodecProperties(nullptr, true));
    config->Stop();
}

} // namespace
