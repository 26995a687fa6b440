// Every preset of the template files that come with the program, applied to
// its file type's option set, exports a short run of pictures and sound to a
// file that ffprobe reads with the preset's streams.
#include "ExportTestSupport.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "export/CreateExporter.h"
#include "export/Exporter.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateFormatVisitors.h"
#include "export/templates/MediaTemplates.h"

#include <gtest/gtest.h>
#include <vnpath.h>
#include <vntext.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

// One row of the test's table: the name picks the template file and the MOV special case, the
// extension names the exported file, and the two functions make a fresh option set and write a
// preset into it.
struct FileType
{
    const char* name;
    const char* extension;
    std::function<CExportOptions*()> makeOptions;
    std::function<void(const CMediaTemplate&, CExportOptions*)> apply;
};

// Gives visitors of different types one signature, so that each can be stored in FileType::apply.
// The visitor is a temporary that writes into the options while it walks the preset's children.
template <class Visitor>
void ApplyChildren(const CMediaTemplate& preset, CExportOptions* options)
{
    Visitor(static_cast<CGraphOptions*>(options), true).VisitChildren(static_cast<const CMediaTemplateObject*>(&preset));
}

// Each preset gets its own options, exporter and warehouses. The order matters: the options are
// filled from the preset, the exporter takes them, its stream descriptions then size the test
// pictures and sound, and only after the warehouses are attached does the export start.
TEST(ShippedPresets, EveryPresetExportsAFileFfprobeReads)
{
    exporttest::EnsureCom();
    const std::vector<FileType> types = {
        { "AVI", "avi", [] { return new CAviExportOptions; }, &ApplyChildren<CMediaTemplateVisitorAvi> },
        { "MPG", "mpg", [] { return new CMpgExportOptions; }, &ApplyChildren<CMediaTemplateVisitorMpg> },
        { "WAV", "wav", [] { return new CWavExportOptions; }, &ApplyChildren<CMediaTemplateVisitorWav> },
        { "MOV", "mov", [] { return new CQuickTimeExportOptions; }, &ApplyChildren<CMediaTemplateVisitorMov> },
    };
    const fs::path dir = fs::temp_directory_path() / ("vn-presets-" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    for (const FileType& type : types) {
        const std::string file = std::string(VN_SHIPPED_TEMPLATES) + "/" + type.name + ".xml";
        // The template files are read in a single-threaded apartment, which
        // this process's own thread is not.
        std::unique_ptr<CMediaTemplates> presets;
        // The lambda captures locals by reference, which holds because join() ends the thread
        // before presets is looked at.
        std::thread([&] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            presets.reset(CMediaTemplates::Load(VnFromNativePath(file).c_str()));
            CoUninitialize();
        }).join();
        ASSERT_TRUE(presets) << file;
        for (CMediaTemplateObject* child = presets->GetFirstChild(); child; child = child->GetNextSibling()) {
            auto* preset = dynamic_cast<CMediaTemplate*>(child);
            ASSERT_TRUE(preset);
            SCOPED_TRACE(std::string(type.name) + ": " + VnWideToUtf8(preset->GetName().GetString()));
            Kernel::CPtr<CExportOptions> options(type.makeOptions());
            type.apply(*preset, options.Get());
            // Presets of one type share this file name, so the file is removed after each probe; a
            // leftover would also break the check that a failed export leaves no file.
            const fs::path target = dir / (std::string("preset.") + type.extension);
            options->Set(GO_FileName, CString(target.wstring().c_str()));
            // Read back after the preset was applied, so these flags are the preset's own choice.
            // They decide which warehouses are filled and attached, and later which streams
            // ffprobe must or must not report.
            bool video = false, audio = false;
            options->Get(GO_IncludeVideo, video);
            options->Get(GO_IncludeAudio, audio);

            CExporter* made = nullptr;
            ASSERT_TRUE(CreateExporter(options.Get(), nullptr, made));
            Kernel::CPtr<CExporter> exporter = made;
            exporttest::DoneObserver observer;
            // The observer lives on this iteration's stack, so the exporter is stopped and
            // released on both ways out of the loop body.
            exporter->SetObserver(&observer);
            ASSERT_TRUE(exporter->SetOptions(options.Get()));
            // The engine makes what the exporter's descriptions ask for.
            const CDIBFormat& dib = exporter->GetVideoStreamInfo().GetDIBFormat();
            const CPCMFormat& pcm = exporter->GetAudioStreamInfo().GetPCMFormat();
            Kernel::CPtr<CVideoWarehouse> pictures = new CVideoWarehouse;
            Kernel::CPtr<CAudioWarehouse> sound = new CAudioWarehouse;
            pictures->SetCapacity(100);
            sound->SetCapacity(100);
            pictures->Pause();
            sound->Pause();
            if (video) {
                // A DIB height is negative for top-down pictures, hence the absolute value.
                exporttest::PushPictures(*pictures, 6, dib.GetWidth(), std::abs(dib.GetHeight()),
                                         exporter->GetVideoStreamInfo().GetFrameRate());
                exporter->SetVideoWarehouse(pictures.Get());
            }
            if (audio) {
                // A twentieth of the sample rate is 50 ms of sound, such as 2205 samples at 44100
                // Hz.
                exporttest::PushSines(*sound, pcm.GetSampleRate(), 4, pcm.GetSampleRate() / 20, pcm.GetChannelCount(),
                                      pcm.GetBitsPerSample());
                ASSERT_TRUE(sound->Push(nullptr, CTRange()));
                exporter->SetAudioWarehouse(sound.Get());
            }
            // A hinted movie's sound must be one the streaming packetizer
            // knows; IMA 4:1 is not (the export fails and leaves no file).
            long streaming = 0;
            CString soundCompressor;
            options->Get(GO_Streaming, streaming);
            options->Get(GO_AudioCompressor, soundCompressor);
            // All three conditions are needed: the same compressor without this streaming value,
            // or in another file type, must still export normally.
            const bool unhintable = std::string(type.name) == "MOV" && streaming == 3 && soundCompressor == L"IMA 4:1";
            // Pausing the exporter is what sets the export going; the observer then reports its
            // end, with up to 60 seconds allowed.
            ASSERT_TRUE(exporter->Pause());
            ASSERT_TRUE(observer.WaitDone(60000));
            // This case cleans up like the normal one but skips the probe and the removal, since
            // there is no file for either.
            if (unhintable) {
                EXPECT_EQ(observer.result.load(), E_FAIL);
                EXPECT_FALSE(fs::exists(target));
                exporttest::StopAndRelease(exporter);
                pictures->Stop();
                sound->Stop();
                continue;
            }
            EXPECT_EQ(observer.result.load(), S_OK);
            exporttest::StopAndRelease(exporter);
            pictures->Stop();
            sound->Stop();

            const std::string probe = exporttest::RunProgram({ "ffprobe", "-v", "error", "-show_entries",
                                                               "stream=codec_type", "-of", "default=nw=1",
                                                               target.string() });
            // Each probe line keeps its key, as in codec_type=video, and the comparison works both
            // ways: a stream the preset leaves out must be absent from the file too.
            EXPECT_EQ(probe.find("codec_type=video") != std::string::npos, video) << probe;
            EXPECT_EQ(probe.find("codec_type=audio") != std::string::npos, audio) << probe;
            fs::remove(target);
        }
    }
    fs::remove_all(dir);
}

} // namespace
