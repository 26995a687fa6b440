// The capture stage with warehouses of its own: pictures measured on the way,
// records kept in a shot file filed under the captured file's key, splits at
// a cut (not before the tenth frame of a file) and at the size limit, each
// file starting at time 0, sound cut at the picture's time, and leading DV
// frames without sound dropped.
#include "ExportTestSupport.h"
#include "Cmd/warehouses/DXWarehouse.h"
#include "caches/MediaFileKey.h"
#include "caches/shots/ShotFile.h"
#include "engine/dshow/DXMediaFrame.h"
#include "export/capture/CaptureRendererCallback.h"
#include "export/capture/CaptureShotDetector.h"

#include <gtest/gtest.h>
#include <mmreg.h>
#include <streams.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace QuarnAV;

namespace CaptureShotDetectorTests {

namespace fs = std::filesystem;

constexpr LONG kWidth = 160;
constexpr LONG kHeight = 120;
constexpr LONG kPictureBytes = kWidth * kHeight * 3;

CMediaType PictureType()
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB24);
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    std::memset(info, 0, sizeof(VIDEOINFOHEADER));
    info->AvgTimePerFrame = 400000;
    info->bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    info->bmiHeader.biSizeImage = kPictureBytes;
    type.SetSampleSize(kPictureBytes);
    return type;
}

CMediaType SoundType()
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_PCM);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    auto* wave = reinterpret_cast<WAVEFORMATEX*>(type.AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    *wave = WAVEFORMATEX { WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0 };
    return type;
}

CMediaType DVType()
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Interleaved);
    type.SetSubtype(&MEDIASUBTYPE_dvsd);
    type.SetFormatType(&FORMAT_DvInfo);
    type.AllocFormatBuffer(sizeof(DVINFO));
    std::memset(type.Format(), 0, sizeof(DVINFO));
    return type;
}

class Allocator
{
public:
    Allocator(LONG bytes, int count) : m_allocator(new ::CMemAllocator(L"test", nullptr, &m_hr))
    {
        m_allocator->AddRef();
        ALLOCATOR_PROPERTIES want { count, bytes, 1, 0 }, got {};
        m_allocator->SetProperties(&want, &got);
        m_allocator->Commit();
    }
    ~Allocator()
    {
        m_allocator->Decommit();
        m_allocator->Release();
    }
    IMemAllocator* Get() { return m_allocator; }

    // A frame of the bytes at [start, end) (100 ns), numbered by its media
    // time, carrying the type when one is given.
    Kernel::CPtr<CDXMediaFrame> Frame(const std::string& bytes, int number, REFERENCE_TIME start, REFERENCE_TIME end,
                                      const CMediaType* type = nullptr)
    {
        IMediaSample* sample = nullptr;
        EXPECT_EQ(m_allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        std::memcpy(data, bytes.data(), bytes.size());
        sample->SetActualDataLength(LONG(bytes.size()));
        sample->SetTime(&start, &end);
        LONGLONG first = number, last = number + 1;
        sample->SetMediaTime(&first, &last);
        if (type)
            sample->SetMediaType(const_cast<CMediaType*>(type));
        Kernel::CPtr<CDXMediaFrame> frame(new CDXMediaFrame);
        frame->SetIMediaSample(sample);
        sample->Release();
        return frame;
    }

private:
    HRESULT m_hr { S_OK };
    ::CMemAllocator* m_allocator;
};

Kernel::CPtr<CDXWarehouse> Warehouse()
{
    Kernel::CPtr<CDXWarehouse> warehouse(new CDXWarehouse);
    warehouse->SetCapacity(100);
    warehouse->Pause();
    warehouse->Play();
    return warehouse;
}

void Push(CDXWarehouse& warehouse, CDXMediaFrame* frame)
{
    CComPtr<IMediaSample> sample;
    frame->GetIMediaSample(&sample);
    REFERENCE_TIME start = 0, end = 0;
    sample->GetTime(&start, &end);
    ASSERT_TRUE(warehouse.PushWait(frame, CTRange(CTPos(start * 882), CTPos(end * 882), true, false), 1000));
}

void PushEnd(CDXWarehouse& warehouse)
{
    ASSERT_TRUE(warehouse.PushWait(nullptr, CTRange(), 1000));
}

struct Out {
    int number;
    REFERENCE_TIME start;
    REFERENCE_TIME end;
    LONG length;
    CComPtr<IMediaSample> sample;
};

// One file's frames as the stage hands them on, up to its end marker; a
// number of -1 last when none came in time.
std::vector<Out> ReadFile(CDXWarehouse& output, DWORD ms = 5000)
{
    std::vector<Out> frames;
    for (;;) {
        Kernel::CPtr<CDXMediaFrame> frame;
        CTRange range;
        if (!output.GetFrame(frame, &range, ms)) {
            frames.push_back({ -1, 0, 0, 0, nullptr });
            return frames;
        }
        output.Remove(frame);
        if (!frame)
            return frames;
        Out out {};
        frame->GetIMediaSample(&out.sample);
        LONGLONG first = 0, last = 0;
        out.sample->GetMediaTime(&first, &last);
        out.sample->GetTime(&out.start, &out.end);
        out.number = int(first);
        out.length = out.sample->GetActualDataLength();
        EXPECT_EQ(range.GetLeft().Ticks(), out.start * 882);
        frames.push_back(out);
    }
}

std::vector<int> Numbers(const std::vector<Out>& frames)
{
    std::vector<int> numbers;
    for (const Out& out : frames)
        numbers.push_back(out.number);
    return numbers;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

class CaptureShotDetector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        exporttest::EnsureCom();
        folder = fs::temp_directory_path() / ("vn-capture-shots-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        capture = folder / "capture.avi";
        std::ofstream(capture) << "a captured file";
    }
    void TearDown() override { fs::remove_all(folder); }

    CString Folder() const { return CString((folder.wstring() + L"/").c_str()); }
    CString Capture() const { return CString(capture.wstring().c_str()); }
    CString ShotFileName() const
    {
        CMediaFileKey key;
        EXPECT_TRUE(MakeMediaFileKey(Capture(), 0, key));
        return MakeShotFileName(Folder(), key.GetShortHash());
    }
    // The shots of the captured file's shot file above 0.3; empty when none is kept.
    std::vector<LONGLONG> Shots(bool* kept = nullptr) const
    {
        std::vector<LONGLONG> positions;
        CShotFile file;
        const bool open = file.Open(ShotFileName(), false);
        if (kept)
            *kept = open;
        if (!open)
            return positions;
        CMediaFileKey key;
        MakeMediaFileKey(Capture(), 0, key);
        EXPECT_TRUE(file.GetKey() == key);
        std::vector<CTPos> shots;
        EXPECT_TRUE(file.ReadShots(shots, 0.3, CTDur(1)));
        for (const CTPos& shot : shots)
            positions.push_back(shot.Ticks());
        return positions;
    }
    size_t FilesInFolder() const
    {
        return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path folder;
    fs::path capture;
};

// Frames 0 to 19 in a red room, then a blue one: a hard cut at frame `cut`.
void PushCutPictures(Allocator& allocator, CDXWarehouse& input, int frames, int cut, REFERENCE_TIME interval = 400000)
{
    const CMediaType type = PictureType();
    std::string red(kPictureBytes, '\0'), blue(kPictureBytes, '\0');
    for (LONG i = 0; i < kPictureBytes; i += 3) {
        red[size_t(i) + 2] = char(220);
        blue[size_t(i)] = char(220);
    }
    for (int n = 0; n < frames; ++n)
        Push(input, allocator.Frame(n < cut ? red : blue, n, n * interval, (n + 1) * interval, n == 0 ? &type : nullptr));
    PushEnd(input);
}

TEST_F(CaptureShotDetector, SplitsAtACutFromTheTenthFrameOfAFileAndKeepsTheValueInTheShotFile)
{
    struct Row {
        bool split;
        int cut;
        std::vector<std::vector<int>> files;
    };
    const Row rows[] = {
        // Without splitting the cut is only recorded.
        { false, 12, { Range(0, 19) } },
        // Counter values 0 to 9 do not split; 10 does, and the next file
        // starts with the frame of the cut.
        { true, 9, { Range(0, 19) } },
        { true, 10, { Range(0, 9), Range(10, 19) } },
        { true, 15, { Range(0, 14), Range(15, 19) } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.split) + " cut " + std::to_string(row.cut));
        Allocator allocator(kPictureBytes, 24);
        Kernel::CPtr<CDXWarehouse> input = Warehouse(), output = Warehouse();
        QuarnAV::CCaptureShotDetector stage(Folder());
        stage.SetWarehouses(input, nullptr, output, nullptr, nullptr);
        stage.SetStreams(true, false);
        stage.SetSplitByShot(row.split);
        stage.Reset();
        PushCutPictures(allocator, *input, 20, row.cut);
        for (size_t f = 0; f < row.files.size(); ++f) {
            stage.Start(Capture());
            const std::vector<Out> frames = ReadFile(*output);
            EXPECT_EQ(Numbers(frames), row.files[f]);
            // Each file starts at time 0, its frames at their intervals.
            for (size_t i = 0; i < frames.size(); ++i)
                EXPECT_EQ(frames[i].start, REFERENCE_TIME(i) * 400000);
            stage.Stop(true, Capture());
            // The shot file of the last file: the cut where it was recorded,
            // none where it split (the frame of the cut opens the next file).
            const std::vector<LONGLONG> expected = row.files.size() == 1 ? std::vector<LONGLONG> { row.cut }
                                                                         : std::vector<LONGLONG> {};
            bool kept = false;
            EXPECT_EQ(Shots(&kept), expected);
            EXPECT_TRUE(kept);
        }
        EXPECT_EQ(FilesInFolder(), 2u) << "the capture and its one shot file, no temporary";
        fs::remove(ShotFileName().GetString());
    }
}

TEST_F(CaptureShotDetector, StopKeepsTheShotFileOverAnOlderOneOrDeletesIt)
{
    for (const bool keep : { true, false }) {
        SCOPED_TRACE(keep);
        std::ofstream(fs::path(ShotFileName().GetString())) << "an older shot file of this name";
        Allocator allocator(kPictureBytes, 24);
        Kernel::CPtr<CDXWarehouse> input = Warehouse(), output = Warehouse();
        QuarnAV::CCaptureShotDetector stage(Folder());
        stage.SetWarehouses(input, nullptr, output, nullptr, nullptr);
        stage.SetStreams(true, false);
        stage.Reset();
        PushCutPictures(allocator, *input, 20, 12);
        stage.Start(Capture());
        EXPECT_EQ(Numbers(ReadFile(*output)), Range(0, 19));
        stage.Stop(keep, Capture());
        bool kept = false;
        const std::vector<LONGLONG> shots = Shots(&kept);
        // Not kept: the older file stays as it was, and no temporary is left.
        EXPECT_EQ(kept, keep);
        EXPECT_EQ(shots, keep ? std::vector<LONGLONG> { 12 } : std::vector<LONGLONG> {});
        EXPECT_EQ(FilesInFolder(), 2u);
        fs::remove(ShotFileName().GetString());
    }
}

// Without a shot folder the pictures are still measured for splitting, and
// no file is kept anywhere.
TEST_F(CaptureShotDetector, WithoutAShotFolderItSplitsButKeepsNoFile)
{
    Allocator allocator(kPictureBytes, 24);
    Kernel::CPtr<CDXWarehouse> input = Warehouse(), output = Warehouse();
    QuarnAV::CCaptureShotDetector stage(CString(L""));
    stage.SetWarehouses(input, nullptr, output, nullptr, nullptr);
    stage.SetStreams(true, false);
    stage.SetSplitByShot(true);
    stage.Reset();
    PushCutPictures(allocator, *input, 20, 11);
    stage.Start(Capture());
    EXPECT_EQ(Numbers(ReadFile(*output)), Range(0, 10));
    stage.Stop(true, Capture());
    stage.Start(Capture());
    EXPECT_EQ(Numbers(ReadFile(*output)), Range(11, 19));
    stage.Stop(true, Capture());
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A file of 2 GiB at most ends at the first frame after it passed the limit
// less 5 MiB; the capture file here is sparse.
TEST_F(CaptureShotDetector, EndsAFileAtTheFirstFrameAfterItPassedTheSizeLimitLessTheMargin)
{
    constexpr LONGLONG kLimit = 2147483648LL;
    fs::resize_file(capture, uintmax_t(kLimit - QuarnAV::CCaptureShotDetector::kSizeMargin));
    Allocator allocator(kPictureBytes, 8);
    Kernel::CPtr<CDXWarehouse> input = Warehouse(), output = Warehouse();
    QuarnAV::CCaptureShotDetector stage(CString(L""));
    stage.SetWarehouses(input, nullptr, output, nullptr, nullptr);
    stage.SetStreams(true, false);
    stage.SetSizeLimit(kLimit);
    stage.Reset();
    const CMediaType type = PictureType();
    const std::string grey(kPictureBytes, char(128));
    stage.Start(Capture());
    Push(*input, allocator.Frame(grey, 0, 0, 400000, &type));
    Kernel::CPtr<CDXMediaFrame> frame;
    CTRange range;
    // At 2,142,240,768 bytes the frame still goes in.
    ASSERT_TRUE(output->GetFrame(frame, &range, 5000));
    output->Remove(frame);
    ASSERT_TRUE(frame);
    fs::resize_file(capture, uintmax_t(kLimit - QuarnAV::CCaptureShotDetector::kSizeMargin + 1));
    Push(*input, allocator.Frame(grey, 1, 400000, 800000));
    EXPECT_EQ(Numbers(ReadFile(*output)), std::vector<int> {});
    stage.Stop(true, Capture());
    // The next file (a new, empty one) starts with the frame held at the split.
    fs::resize_file(capture, 0);
    stage.Start(Capture());
    Push(*input, allocator.Frame(grey, 2, 800000, 1200000));
    PushEnd(*input);
    const std::vector<Out> frames = ReadFile(*output);
    EXPECT_EQ(Numbers(frames), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(frames.front().start, 0);
    stage.Stop(true, Capture());
}

// Pictures 20 a second and one second of 48 kHz stereo sound: a split at the
// picture of 0.5 s cuts the sound after 96,000 bytes; the rest opens the
// next file at its time 0.
TEST_F(CaptureShotDetector, CutsTheSoundAtThePictureThatSplits)
{
    Allocator pictures(kPictureBytes, 24);
    Allocator sound(192000, 2);
    // The stage takes the buffer for the sound's tail from the callback's allocator.
    auto* callback = new DX::CCaptureRendererCallback;
    callback->NonDelegatingAddRef();
    ASSERT_EQ(callback->OnAllocatorChanged(sound.Get()), S_OK);
    Kernel::CPtr<CDXWarehouse> videoIn = Warehouse(), videoOut = Warehouse(), audioIn = Warehouse(),
                               audioOut = Warehouse();
    {
        QuarnAV::CCaptureShotDetector stage(CString(L""));
        stage.SetWarehouses(videoIn, audioIn, videoOut, audioOut, callback);
        stage.SetStreams(true, true);
        stage.SetSplitByShot(true);
        stage.Reset();
        std::string pcm(192000, '\0');
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = char(i * 7 + i / 251);
        const CMediaType soundType = SoundType();
        Push(*audioIn, sound.Frame(pcm, 0, 0, 10000000, &soundType));
        PushEnd(*audioIn);
        PushCutPictures(pictures, *videoIn, 16, 10, 500000);

        stage.Start(Capture());
        EXPECT_EQ(Numbers(ReadFile(*videoOut)), Range(0, 9));
        std::vector<Out> first = ReadFile(*audioOut);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].length, 96000);
        EXPECT_EQ(first[0].start, 0);
        EXPECT_EQ(first[0].end, 5000000);
        stage.Stop(true, Capture());

        stage.Start(Capture());
        const std::vector<Out> pictureFile = ReadFile(*videoOut);
        EXPECT_EQ(Numbers(pictureFile), Range(10, 15));
        std::vector<Out> second = ReadFile(*audioOut);
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(second[0].length, 96000);
        EXPECT_EQ(second[0].start, 0);
        EXPECT_EQ(second[0].end, 5000000);
        BYTE* tail = nullptr;
        second[0].sample->GetPointer(&tail);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail), 96000), pcm.substr(96000));
        stage.Stop(true, Capture());
    }
    callback->ReleaseAllocator();
    callback->NonDelegatingRelease();
}

// A DV frame whose sound can be read, from a file ffmpeg writes.
std::string DVFrameWithSound()
{
    const fs::path dv = fs::temp_directory_path() / ("vn-capture-one-" + std::to_string(::GetCurrentProcessId()) + ".dv");
    exporttest::RunProgram({ "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc=size=720x576:rate=25:duration=0.2", "-f", "lavfi", "-i",
                             "sine=f=440:sample_rate=48000:duration=0.2", "-ac", "2", "-pix_fmt", "yuv420p", "-c:v",
                             "dvvideo", "-c:a", "pcm_s16le", "-f", "dv", dv.string() });
    std::ifstream in(dv, std::ios::binary);
    std::string frame(144000, '\0');
    in.read(frame.data(), std::streamsize(frame.size()));
    EXPECT_EQ(in.gcount(), 144000);
    fs::remove(dv);
    return frame;
}

TEST_F(CaptureShotDetector, DropsLeadingDVFramesWithoutSoundUpToTheCountdown)
{
    const std::string withSound = DVFrameWithSound();
    // Packs of all ones say "no information": no sound can be read.
    const std::string silent(144000, char(0xFF));
    struct Row {
        int silentFrames;
        std::vector<int> kept;
    };
    // 3 frames without sound go; of 65 the first 60 go and every later one stays.
    const Row rows[] = { { 3, Range(3, 7) }, { 65, Range(60, 69) } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.silentFrames);
        Allocator allocator(144000, 80);
        Kernel::CPtr<CDXWarehouse> input = Warehouse(), output = Warehouse();
        QuarnAV::CCaptureShotDetector stage(CString(L""));
        stage.SetWarehouses(input, nullptr, output, nullptr, nullptr);
        stage.SetStreams(true, false);
        stage.SetSplitByShot(true);
        stage.Reset();
        stage.SetDVCountdown(60);
        const CMediaType type = DVType();
        const int total = row.silentFrames + 5;
        for (int n = 0; n < total; ++n)
            Push(*input, allocator.Frame(n < row.silentFrames ? silent : withSound, n, n * 400000LL,
                                         (n + 1) * 400000LL, n == 0 ? &type : nullptr));
        PushEnd(*input);
        stage.Start(Capture());
        const std::vector<Out> frames = ReadFile(*output);
        EXPECT_EQ(Numbers(frames), row.kept);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front().start, 0);
        stage.Stop(false, Capture());
    }
}

// A capturer's Record resets the stage after its detection started: the
// reset, asked for while the thread waits, comes before the next frame, which
// then starts the file at time 0.
TEST_F(CaptureShotDetector, AResetWhileTheThreadWaitsTakesEffectBeforeTheNextFrame)
{
    Allocator allocator(kPictureBytes, 8);
    Kernel::CPtr<CDXWarehouse> input = Warehouse(), output = Warehouse();
    QuarnAV::CCaptureShotDetector stage(CString(L""));
    stage.SetWarehouses(input, nullptr, output, nullptr, nullptr);
    stage.SetStreams(true, false);
    stage.Reset();
    const CMediaType type = PictureType();
    const std::string grey(kPictureBytes, char(128));
    stage.Start(Capture());
    Push(*input, allocator.Frame(grey, 0, 4000000, 4400000, &type));
    Kernel::CPtr<CDXMediaFrame> frame;
    CTRange range;
    ASSERT_TRUE(output->GetFrame(frame, &range, 5000));
    output->Remove(frame);
    EXPECT_EQ(range.GetLeft().Ticks(), 0);
    ::Sleep(50);
    stage.Reset();
    Push(*input, allocator.Frame(grey, 1, 10000000, 10400000));
    PushEnd(*input);
    const std::vector<Out> frames = ReadFile(*output);
    ASSERT_EQ(Numbers(frames), std::vector<int> { 1 });
    EXPECT_EQ(frames[0].start, 0);
    stage.Stop(true, Capture());
}

} // namespace CaptureShotDetectorTests
