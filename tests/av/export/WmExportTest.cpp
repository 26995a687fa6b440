// The Windows Media exporter: the profile decides the streams; exports in
// one pass and in two (the observer restarting the production after the
// pass), which ffprobe describes and ffmpeg decodes near their sources; a
// missing restart, a bad profile and a cancel fail and leave the target as
// it was; the live profile goes back into the options only when changed.
#include "ExportTestSupport.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "export/CreateExporter.h"
#include "export/ExportConfig.h"
#include "export/Exporter.h"
#include "export/exporters/WmExporter.h"
#include "export/options/GraphOptionIds.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateFormatVisitors.h"
#include "export/templates/MediaTemplates.h"

#include <atlbase.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <vnpath.h>
#include <vntext.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace QuarnAV;
namespace fs = std::filesystem;

namespace {

// Small pictures keep the decoded comparison cheap: as bgr24 one takes 320 * 240 * 3 = 230,400
// bytes, and the 25 of a test 5,760,000.
constexpr LONG kWidth = 320, kHeight = 240;
// One second at the 25 pictures a second that Fill asks for. Its sound is as long: 25 blocks of
// 1764 samples are 44,100.
constexpr int kFrames = 25;

// The numbers have to agree with one another: bitrate 64000 is nAvgBytesPerSec 8000 times 8, and
// wFormatTag 353 is the 0x161 that opens the subtype GUID. The audio stream has number 1 and the
// video stream number 2, so that both fit in one profile.
const wchar_t* const kAudioStream =
    L"<streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\" streamname=\"Audio\" "
    L"inputname=\"Audio409\" bitrate=\"64000\" bufferwindow=\"5000\"><wmmediatype "
    L"subtype=\"{00000161-0000-0010-8000-00AA00389B71}\" bfixedsizesamples=\"1\" btemporalcompression=\"0\" "
    L"lsamplesize=\"0\"><waveformatex wFormatTag=\"353\" nChannels=\"2\" nSamplesPerSec=\"44100\" "
    L"nAvgBytesPerSec=\"8000\" nBlockAlign=\"371\" wBitsPerSample=\"16\"/></wmmediatype></streamconfig>";

// A WMV2 stream of the given frame size; 0 by 0 leaves the size open. Times are in units of 100
// ns, so avgtimeperframe 400000 is 40 ms, or 25 pictures a second, and maxkeyframespacing 20000000
// is two seconds. The bitrate argument goes into the streamconfig element; dwbitrate stays at
// 800000 whatever is passed.
std::wstring VideoStream(LONG width, LONG height, const wchar_t* bitrate = L"800000")
{
    return std::wstring(L"<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"2\" "
                        L"streamname=\"Video\" inputname=\"Video409\" bitrate=\"")
        + bitrate
        + L"\" bufferwindow=\"5000\"><videomediaprops maxkeyframespacing=\"20000000\" quality=\"75\"/><wmmediatype "
          L"subtype=\"{32564D57-0000-0010-8000-00AA00389B71}\" bfixedsizesamples=\"0\" btemporalcompression=\"1\" "
          L"lsamplesize=\"0\"><videoinfoheader dwbitrate=\"800000\" dwbiterrorrate=\"0\" avgtimeperframe=\"400000\">"
          L"<bitmapinfoheader biwidth=\""
        + std::to_wstring(width) + L"\" biheight=\"" + std::to_wstring(height)
        + L"\" biplanes=\"1\" bibitcount=\"24\" bicompression=\"WMV2\"/></videoinfoheader></wmmediatype>"
          L"</streamconfig>";
}

// Joins the chosen streams into one profile, sound first. The size counts just when video is asked
// for; with both flags false the result is a profile without streams.
std::wstring Profile(bool audio, bool video, LONG width = kWidth, LONG height = kHeight)
{
    return L"<profile version=\"589824\" storageformat=\"1\" name=\"Test\" description=\"A test profile\">"
        + std::wstring(audio ? kAudioStream : L"") + (video ? VideoStream(width, height) : L"") + L"</profile>";
}

// Reads bytes, without newline translation. A file that cannot be opened gives an empty string, so
// a comparison with expected contents fails instead of throwing.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Restarts the production after a pass, as the export dialog does: the
// warehouses are filled again from the start and the exporter flushed.
struct PassObserver : exporttest::DoneObserver
{
    // Left empty, a finished pass is counted but nothing follows it; that is how a missing restart
    // is staged.
    std::function<void()> restart;
    std::atomic<int> passes { 0 };
    // Threads begun by OnExportDone. Whoever joins them early must also clear the vector, because
    // the destructor joins what is left and joining a thread twice throws.
    std::vector<std::thread> restarts;
    // The end of a pass is held back from the base class, which sees just the final result; so a
    // wait for the export goes on through both passes.
    void OnExportDone(long r) override
    {
        if (r == CWMExporter::kPassFinished) {
            ++passes;
            last = -1; // the production starts again
            // Runs on a thread of its own so that the callback returns at once to the exporter,
            // while the restart may sleep, fill the warehouses and flush that same exporter.
            if (restart)
                restarts.emplace_back(restart);
            return;
        }
        exporttest::DoneObserver::OnExportDone(r);
    }
    ~PassObserver() override
    {
        for (std::thread& t : restarts)
            t.join();
    }
};

// Holds one export configuration, a pair of warehouses and the observer for a test. The usual
// order is Make, SetOptions, Fill, Run, then a look at the target with Probe, Files or ReadFile.
class WmExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exporttest::EnsureCom();
        // The process id keeps test programs running side by side apart; remove_all clears what an
        // earlier process with the same id may have left.
        m_dir = fs::temp_directory_path() / ("vn-wm-export-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_target = m_dir / "clip.wmv";
        m_config = new CExportConfig;
        // Has to come before the first Options(), which returns the object made here.
        m_config->CreateExportOptions(CExportOptions::FileType_WindowsMedia);
        Options()->Set(GO_FileName, CString(m_target.wstring().c_str()));
        m_video = new CVideoWarehouse;
        // Fill pushes a whole second before Run hands the warehouses to an exporter, so they have
        // to take it in with no reader attached.
        m_video->SetCapacity(1000);
        m_audio = new CAudioWarehouse;
        m_audio->SetCapacity(1000);
        m_video->Pause();
        m_audio->Pause();
    }
    void TearDown() override
    {
        m_video->Stop();
        m_audio->Stop();
        fs::remove_all(m_dir);
    }
    // Asked of the configuration anew each time, because EveryShippedPresetExports has it create
    // new options for each preset; a pointer kept from before would be to the old ones.
    CExportOptions* Options() { return m_config->GetExportOptions(); }

    // The profile goes into the options that the whole test shares, so a second Make replaces the
    // text the first one set. A profile that cannot be used does not fail here: it is refused
    // later, by SetOptions or by the export.
    Kernel::CPtr<CExporter> Make(const std::wstring& profile)
    {
        Options()->Set(GO_WmProfile, CString(profile.c_str()));
        CExporter* made = nullptr;
        EXPECT_TRUE(CreateExporter(Options(), &m_observer, made));
        return Kernel::CPtr<CExporter>(made);
    }

    // Pictures and sound of one second, from the start.
    void Fill(bool video, bool audio)
    {
        // What is pushed is also kept, in m_pictures and m_sound, as the source that the decoded
        // file is compared with. A part that is not asked for leaves its old copy alone.
        if (video)
            m_pictures = exporttest::PushPictures(*m_video, kFrames, kWidth, kHeight, 25.0);
        if (audio) {
            m_sound = exporttest::PushSines(*m_audio, 44100, 25, 1764);
            // The push without a sample marks the end of the sound. The cancelled case below
            // leaves it out, and its export then waits for more.
            m_audio->Push(nullptr, CTRange());
        }
    }

    // Attaches the warehouses before Pause, which sets the export going, then waits up to a minute
    // for the observer and stops the exporter. After a timeout it still stops and returns the
    // observer's current result, with the failure already recorded.
    long Run(CExporter& exporter, bool video, bool audio)
    {
        if (video)
            exporter.SetVideoWarehouse(m_video.Get());
        if (audio)
            exporter.SetAudioWarehouse(m_audio.Get());
        EXPECT_TRUE(exporter.Pause());
        EXPECT_TRUE(m_observer.WaitDone(60000));
        exporter.Stop();
        return m_observer.result.load();
    }

    // With nw=1 ffprobe leaves out the section lines and prints plain key=value lines, so a test
    // can match neighbours such as width and height in one search across the line break.
    std::string Probe()
    {
        return exporttest::RunProgram({ "ffprobe", "-v", "error", "-show_entries",
                                        "format=format_name:stream=codec_name,width,height,sample_rate,channels,"
                                        "avg_frame_rate",
                                        "-of", "default=nw=1", m_target.string() });
    }

    // Lists all names in the test's folder. Comparing with clip.wmv alone therefore catches both a
    // missing target and a temporary file left beside it.
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path m_dir, m_target;
    Kernel::CPtr<CExportConfig> m_config;
    Kernel::CPtr<CVideoWarehouse> m_video;
    Kernel::CPtr<CAudioWarehouse> m_audio;
    std::vector<std::string> m_pictures;
    std::string m_sound;
    // Declared last and so destroyed first: its destructor joins the restart threads while the
    // warehouses and the source copies they write to still exist.
    PassObserver m_observer;
};

// Asks for 640 by 480, not the 320 by 240 of the other tests, so that a size taken from anywhere
// but the profile shows up.
TEST_F(WmExport, TheProfileDecidesStreamsSizeRateAndBitRate)
{
    Kernel::CPtr<CExporter> exporter = Make(Profile(true, true, 640, 480));
    ASSERT_TRUE(exporter->SetOptions(Options()));
    EXPECT_TRUE(exporter->HasVideo());
    EXPECT_TRUE(exporter->HasAudio());
    EXPECT_EQ(exporter->GetVideoStreamInfo().GetDIBFormat().GetWidth(), 640);
    // From avgtimeperframe: 10,000,000 / 400,000 = 25.
    EXPECT_DOUBLE_EQ(exporter->GetVideoStreamInfo().GetFrameRate(), 25.0);
    EXPECT_EQ(exporter->GetAudioStreamInfo().GetPCMFormat().GetSampleRate(), 44100);
    auto* wm = static_cast<CWMExporter*>(exporter.Get());
    EXPECT_TRUE(wm->GetProfileDescription().IsEmpty()) << "no profile before Prepare";
    ASSERT_TRUE(wm->Prepare());
    EXPECT_EQ(wm->GetProfileDescription(), CString(L"A test profile"));
    // 64,000 and 800,000 bits a second, each with the container's overhead.
    EXPECT_EQ(wm->GetBitRate(), 64000 + 6000 + 800000 + 9000);
    // Balances the Prepare above before the exporter is replaced.
    wm->Teardown();

    // A profile of sound alone; a frame size the profile leaves open comes
    // from the options.
    exporter = Make(Profile(true, false));
    ASSERT_TRUE(exporter->SetOptions(Options()));
    EXPECT_FALSE(exporter->HasVideo());
    // Set before the exporter gets its options. The profile's 0 by 0 makes it fall back on this
    // size, so the width has to come out as 176.
    Options()->Set(GO_VideoSize, SIZE { 176, 144 });
    exporter = Make(Profile(false, true, 0, 0));
    ASSERT_TRUE(exporter->SetOptions(Options()));
    EXPECT_FALSE(exporter->HasAudio());
    EXPECT_EQ(exporter->GetVideoStreamInfo().GetDIBFormat().GetWidth(), 176);

    // Two ways to be unusable: well-formed XML that holds no stream, and text that is no XML at
    // all. Both are refused when the options are set, before anything is exported.
    exporter = Make(L"<profile version=\"589824\"/>");
    EXPECT_FALSE(exporter->SetOptions(Options())) << "no stream";
    exporter = Make(L"not a profile");
    EXPECT_FALSE(exporter->SetOptions(Options()));
}

// Runs the same second through both modes, and compares each file with the pictures and sound it
// was made from.
TEST_F(WmExport, OnePassAndTwoPassesDescribeAndDecodeAsTheirSources)
{
    for (const bool twoPass : { false, true }) {
        SCOPED_TRACE(twoPass ? "two passes" : "one pass");
        // One observer serves both rounds, so what the first round left in it is reset before the
        // second starts.
        m_observer.done = 0;
        m_observer.passes = 0;
        m_observer.last = -1;
        m_observer.backwards = false;
        Options()->Set(GO_TwoPassVideo, twoPass);
        Kernel::CPtr<CExporter> exporter = Make(Profile(true, true));
        ASSERT_TRUE(exporter->SetOptions(Options()));
        Fill(true, true);
        CExporter* raw = exporter.Get();
        // Takes the plain pointer, so the stored function does not keep the exporter alive after
        // its round. The threads are joined further down, while the exporter still exists.
        m_observer.restart = [this, raw] {
            // Makes the restart come late, so the exporter really has to wait between its passes.
            // 100 ms is far below the ten seconds or so after which it gives up, as the failure
            // test measures.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Fill(true, true);
            raw->StartFlush();
            raw->EndFlush();
        };
        ASSERT_EQ(Run(*exporter, true, true), S_OK);
        // The restart thread also rewrites m_pictures and m_sound, so it must be finished before
        // they are compared with the decoded file.
        for (std::thread& t : m_observer.restarts)
            t.join();
        m_observer.restarts.clear();
        // The first of two passes ends with kPassFinished, the second with the final result; a
        // single pass reports no pass end.
        EXPECT_EQ(m_observer.passes.load(), twoPass ? 1 : 0);
        EXPECT_FALSE(m_observer.backwards.load());
        EXPECT_EQ(Files(), std::vector<std::string> { "clip.wmv" });

        const std::string probe = Probe();
        EXPECT_NE(probe.find("format_name=asf"), std::string::npos) << probe;
        EXPECT_NE(probe.find("codec_name=wmv2"), std::string::npos) << probe;
        EXPECT_NE(probe.find("width=320\nheight=240"), std::string::npos) << probe;
        EXPECT_NE(probe.find("codec_name=wmav2"), std::string::npos) << probe;
        EXPECT_NE(probe.find("sample_rate=44100\nchannels=2"), std::string::npos) << probe;

        // passthrough stops ffmpeg from repeating or dropping pictures to hold a constant rate, so
        // the size check that follows really counts the 25 pictures.
        const std::string decoded = exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", m_target.string(), "-map",
                                                             "0:v", "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgr24", "-" });
        ASSERT_EQ(decoded.size(), size_t(kWidth * kHeight * 3 * kFrames));
        const double worst = exporttest::CheckFramesNearSources(decoded, m_pictures, kWidth, kHeight, 8.0);
        // Puts the measured value into the test report, where a slow loss of quality can be seen
        // before it reaches the limit of 8.0.
        RecordProperty(twoPass ? "worst_mean_difference_two_pass" : "worst_mean_difference_one_pass",
                       std::to_string(worst));
        const std::string sound = exporttest::RunProgram({ "ffmpeg", "-v", "error", "-i", m_target.string(), "-map",
                                                           "0:a", "-f", "s16le", "-c:a", "pcm_s16le", "-" });
        // WMA codes whole blocks of 2048 samples and its decoder drops the
        // first (as with ffmpeg's own encoding of the same sound).
        const double block = 2048 * 4;
        // One block is 2048 samples of two 16-bit channels, or 8192 bytes; the decoded sound may
        // be that much longer or shorter than its source, about 46 ms.
        EXPECT_NEAR(double(sound.size()), double(m_sound.size()), block);
        // Without this, the second round could find the first round's file and take it for its
        // own.
        fs::remove(m_target);
    }
}

// An export run while the caller has the configuration prepared must neither replace nor release
// the caller's profile.
TEST_F(WmExport, AnExportLeavesTheLiveProfileOfAStartedConfiguration)
{
    Kernel::CPtr<CExporter> exporter = Make(Profile(true, true));
    ASSERT_TRUE(exporter->SetOptions(Options()));
    ASSERT_TRUE(exporter->Prepare());
    // A borrowed pointer. It stays good through the export because the Prepare above is still
    // open; the Teardown at the end gives it up.
    IWMProfile* live = exporter->GetWmProfile();
    ASSERT_NE(live, nullptr);
    Fill(true, true);
    ASSERT_EQ(Run(*exporter, true, true), S_OK);
    EXPECT_EQ(exporter->GetWmProfile(), live);
    DWORD count = 0;
    EXPECT_EQ(live->GetStreamCount(&count), S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(exporter->Teardown());
}

TEST_F(WmExport, SoundAloneWritesOnlySound)
{
    Kernel::CPtr<CExporter> exporter = Make(Profile(true, false));
    ASSERT_TRUE(exporter->SetOptions(Options()));
    Fill(false, true);
    ASSERT_EQ(Run(*exporter, false, true), S_OK);
    const std::string probe = Probe();
    EXPECT_NE(probe.find("codec_name=wmav2"), std::string::npos) << probe;
    // ffprobe prints a width for video streams, so its absence shows that the file has none.
    EXPECT_EQ(probe.find("width="), std::string::npos) << probe;
}

// Each way to fail must give its own result code, leave the old contents in place and leave no
// other file behind.
TEST_F(WmExport, FailuresAndACancelLeaveTheTargetAsItWas)
{
    // The temporary stream is closed at the end of the statement, so the text is on disk before an
    // exporter starts.
    std::ofstream(m_target, std::ios::binary) << "what was there";
    struct Case
    {
        const char* name;
        std::wstring profile;
        // Turns two-pass mode on while the observer has no restart to run.
        bool twoPassWithoutRestart;
        bool cancel;
        long result;
    };
    const Case cases[] = {
        { "bad profile", L"<profile version=\"589824\"><streamconfig/></profile>", false, false,
          CWMExporter::kBadProfile },
        { "a codec the writer lacks", [] {
              std::wstring p = Profile(true, true);
              // Changes the first group of the subtype GUID, whose bytes spell the codec's code:
              // 32 to 33 turns WMV2 into WMV3. The profile stays well-formed, so the refusal has
              // to come from the codec.
              p.replace(p.find(L"32564D57"), 8, L"33564D57");
              return p;
          }(), false, false, CWMExporter::kBadProfile },
        { "no restart after the pass", Profile(true, true), true, false, CWMExporter::kWriteFailed },
        // Pictures of another size than the profile's: the first one cannot
        // become a sample, and the export ends instead of trying it again.
        { "a picture of another size", Profile(true, true, 160, 120), false, false, CWMExporter::kWriteFailed },
        { "cancelled", Profile(true, true), false, true, E_ABORT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_observer.done = 0;
        m_observer.restart = nullptr;
        Options()->Set(GO_TwoPassVideo, c.twoPassWithoutRestart);
        Kernel::CPtr<CExporter> exporter = Make(c.profile);
        // The return value is not checked, because a bad profile may already be refused here; what
        // counts is the code the observer gets from the run.
        exporter->SetOptions(Options());
        if (c.cancel) {
            // The sound never ends: the export waits for it until cancelled.
            m_pictures = exporttest::PushPictures(*m_video, kFrames, kWidth, kHeight, 25.0);
            // Five blocks of 1764 samples are 0.2 s of sound against one second of pictures, with
            // no end pushed after them.
            exporttest::PushSines(*m_audio, 44100, 5, 1764);
            exporter->SetVideoWarehouse(m_video.Get());
            exporter->SetAudioWarehouse(m_audio.Get());
            ASSERT_TRUE(exporter->Pause());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Still not done after 300 ms: the export is waiting for sound, so the Stop that
            // follows interrupts a running export, not a finished one. Run cannot be used here, as
            // it waits for the result before it stops.
            EXPECT_EQ(m_observer.done.load(), 0);
            exporter->Stop();
            ASSERT_TRUE(m_observer.WaitDone(20000));
            EXPECT_EQ(m_observer.result.load(), c.result);
        } else {
            Fill(true, true);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(Run(*exporter, true, true), c.result);
            if (c.twoPassWithoutRestart) {
                // Failing at once would give the same code. The lower bound, a little under ten
                // seconds, proves that the exporter waited for the restart first.
                EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(9900));
            }
        }
        // Compared inside EXPECT_TRUE so that a failure does not print a whole video file.
        EXPECT_TRUE(ReadFile(m_target) == "what was there");
        EXPECT_EQ(Files(), std::vector<std::string> { "clip.wmv" });
        // A failed or cancelled export may leave pictures and sound unread; they would otherwise
        // come ahead of the next case's.
        m_video->Clear();
        m_audio->Clear();
    }
}

TEST_F(WmExport, AWriteTheFileSystemRefusesPassesItsFailureOnAndLeavesTheTarget)
{
    std::ofstream(m_target, std::ios::binary) << "what was there";
    // In a child process whose files may not grow past 16 KiB, less than the
    // second's export takes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process when a file outgrows the limit. Ignored, it lets
        // the write fail with an error that the exporter can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 16384, 16384 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Kernel::CPtr<CExporter> exporter = Make(Profile(true, true));
        const bool configured = exporter->SetOptions(Options());
        Fill(true, true);
        // The full disk's own code, not "error writing samples".
        const bool failed = configured && Run(*exporter, true, true) == long(HRESULT_FROM_WIN32(ERROR_DISK_FULL));
        // The child answers through its exit code alone: 0 when all is well, 1 when neither check
        // held, 3 when just the failure code was right, 5 when just the target was kept. Leaving
        // by _exit skips TearDown, which would delete the folder the parent still reads.
        const bool kept = ReadFile(m_target) == "what was there" && Files() == std::vector<std::string> { "clip.wmv" };
        ::_exit(failed && kept ? 0 : 1 + 2 * failed + 4 * kept);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False when a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ReadFile(m_target) == "what was there");
}

// Prepare and Teardown nest: the profile lives until the last Teardown, and that one decides
// whether the text in the options is replaced.
TEST_F(WmExport, TeardownWritesBackOnlyAChangedProfile)
{
    // Laid out otherwise than the profile manager writes it.
    const std::wstring spaced = L"<?xml version=\"1.0\"?>\n" + Profile(true, true) + L"\n";
    Kernel::CPtr<CExporter> exporter = Make(spaced);
    ASSERT_TRUE(exporter->SetOptions(Options()));
    auto* wm = static_cast<CWMExporter*>(exporter.Get());
    ASSERT_TRUE(wm->Prepare());
    ASSERT_TRUE(wm->Prepare());
    ASSERT_TRUE(wm->Teardown());
    ASSERT_TRUE(wm->GetWmProfile()) << "the outer Prepare holds it";
    ASSERT_TRUE(wm->Teardown());
    EXPECT_FALSE(wm->GetWmProfile());
    CString text;
    Options()->Get(GO_WmProfile, text);
    // The text has to come back to the letter, declaration and line breaks included. Comparing it
    // with the profile manager's own output would find a difference here and rewrite a profile
    // that nobody changed.
    EXPECT_EQ(std::wstring(text.GetString()), spaced);

    ASSERT_TRUE(wm->Prepare());
    CComPtr<IWMStreamConfig> video;
    // GetStream takes an index from 0, not a stream number, so 1 is the second stream of the
    // profile, the video.
    ASSERT_EQ(wm->GetWmProfile()->GetStream(1, &video), S_OK);
    video->SetBitrate(310000);
    // A new bit rate on the stream object does not reach the profile until ReconfigStream hands it
    // back.
    ASSERT_EQ(wm->GetWmProfile()->ReconfigStream(video), S_OK);
    ASSERT_TRUE(wm->Teardown());
    Options()->Get(GO_WmProfile, text);
    EXPECT_NE(std::wstring(text.GetString()).find(L"bitrate=\"310000\""), std::wstring::npos);
    // Once changed, the profile is stored as the profile manager writes it, so the declaration
    // that stood in front is gone.
    EXPECT_EQ(std::wstring(text.GetString()).find(L"<?xml"), std::wstring::npos);
}

} // namespace

namespace {

// Every preset of the shipped Windows Media template file exports a file
// ffprobe reads with the preset's size, rate and sound (two-pass presets
// through their pass and restart).
TEST_F(WmExport, EveryShippedPresetExports)
{
    const std::string file = std::string(VN_SHIPPED_TEMPLATES) + "/WMV.xml";
    std::unique_ptr<CMediaTemplates> presets;
    // Loads in an apartment that is closed again before the presets are used, so the tree must not
    // depend on COM objects of that thread. Joining at once makes the result visible here without
    // a lock.
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        presets.reset(CMediaTemplates::Load(VnFromNativePath(file).c_str()));
        CoUninitialize();
    }).join();
    ASSERT_TRUE(presets);
    int count = 0;
    for (CMediaTemplateObject* child = presets->GetFirstChild(); child; child = child->GetNextSibling()) {
        auto* preset = dynamic_cast<CMediaTemplate*>(child);
        ASSERT_TRUE(preset);
        SCOPED_TRACE(VnWideToUtf8(preset->GetName().GetString()));
        ++count;
        // New options for each preset, so that no setting of the one before carries over. The file
        // name from SetUp goes with the old ones and is set again below.
        m_config->CreateExportOptions(CExportOptions::FileType_WindowsMedia);
        CMediaTemplateVisitorWmv(static_cast<CGraphOptions*>(Options()), true)
            .VisitMediaTemplate(static_cast<const CMediaTemplate*>(preset));
        Options()->Set(GO_FileName, CString(m_target.wstring().c_str()));
        // Made directly and not through Make, which would overwrite the profile the visitor has
        // just put into the options.
        CExporter* made = nullptr;
        ASSERT_TRUE(CreateExporter(Options(), &m_observer, made));
        Kernel::CPtr<CExporter> exporter = made;
        ASSERT_TRUE(exporter->SetOptions(Options()));
        const CDIBFormat& dib = exporter->GetVideoStreamInfo().GetDIBFormat();
        const CPCMFormat& pcm = exporter->GetAudioStreamInfo().GetPCMFormat();
        const double rate = exporter->GetVideoStreamInfo().GetFrameRate();
        // A short clip in the preset's own format: six pictures, and four sound blocks of a
        // twentieth of a second, 0.2 s in all. The height goes through abs because a DIB's height
        // may be negative for rows stored top down.
        auto fill = [&] {
            exporttest::PushPictures(*m_video, 6, dib.GetWidth(), std::abs(dib.GetHeight()), rate);
            exporttest::PushSines(*m_audio, pcm.GetSampleRate(), 4, pcm.GetSampleRate() / 20, pcm.GetChannelCount(),
                                  pcm.GetBitsPerSample());
            m_audio->Push(nullptr, CTRange());
        };
        fill();
        CExporter* raw = exporter.Get();
        m_observer.done = 0;
        // The copied fill still refers to this round's dib, pcm and rate, so its threads have to
        // be joined before the round ends.
        m_observer.restart = [fill, raw] {
            fill();
            raw->StartFlush();
            raw->EndFlush();
        };
        ASSERT_EQ(Run(*exporter, true, true), S_OK);
        for (std::thread& t : m_observer.restarts)
            t.join();
        m_observer.restarts.clear();
        const std::string probe = Probe();
        EXPECT_NE(probe.find("codec_name=wmv2"), std::string::npos) << probe;
        EXPECT_NE(probe.find("width=" + std::to_string(dib.GetWidth())), std::string::npos) << probe;
        EXPECT_NE(probe.find("codec_name=wmav2"), std::string::npos) << probe;
        EXPECT_NE(probe.find("sample_rate=" + std::to_string(pcm.GetSampleRate())), std::string::npos) << probe;
        fs::remove(m_target);
    }
    // Fails when a preset is added to or dropped from the shipped file, and also keeps an empty
    // file from passing with nothing exported.
    EXPECT_EQ(count, 3);
}

} // namespace
