/*
 * Puts synthetic clips behind the engine's mine, so that tests can compute each expected pixel or
 * sample instead of decoding real media. ClipLibrary writes a small file per clip, keeps its
 * description in a table keyed by path, and swaps its own miners into the factory while it lives.
 * Those miners look the path up in that table and deliver a format, a frame or a sound buffer, or
 * a failure. The static counters and delay switches are shared between the test and the miners, so
 * they are atomics, while the table has a mutex. A library must exist before the engine asks for
 * clips and must outlive that engine.
 */
#include "ClipReaders.h"

#include "pipeline/VideoManufactureThread.h"
#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"
#include "readers/Miner.h"
#include "readers/MinerFactory.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include <Common/FileName.h>
#include <Kernel/Ptr.h>

#include <QImage>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace ClipTest {

using namespace QuarnAV;

// Static because the factory creates the miners, which therefore have no pointer to the library;
// each new library resets these values.
std::atomic<int> ClipLibrary::s_delayMs { 0 };
std::atomic<bool> ClipLibrary::s_stuck { false };
std::atomic<int> ClipLibrary::s_reads { 0 };
std::atomic<int> ClipLibrary::s_probes { 0 };
std::atomic<int> ClipLibrary::s_audioReads { 0 };

namespace {

// What the miners need to know about one path. It is copied out of the table whole, so it stays
// cheap to copy: the picture is shared, not duplicated.
struct Clip
{
    int tag;
    LONG frames;
    LONG interlacing;
    // Audio clips: frames counts samples.
    bool audio { false };
    short left { 0 };
    short right { 0 };
    // Picture clips: every frame shows it.
    std::shared_ptr<const QImage> picture;
};

// Guards s_clips, which tests fill while miners may be looking up other paths.
std::mutex s_lock;
std::map<std::wstring, Clip> s_clips;
// The creators that were registered before the library's own. There is one set of them, so only
// one library may be alive at a time; a second would save the first one's miners as the old ones.
MinerCreator s_oldProbe = nullptr, s_oldVideo = nullptr, s_oldAudio = nullptr;

Pixel PicturePixel(const QImage& picture, LONG x, LONG y)
{
    const QRgb rgb = picture.pixel(int(x), int(y));
    return Pixel { qBlue(rgb), qGreen(rgb), qRed(rgb), 255 };
}

// Copies the entry, so the caller can go on using it after the lock is gone, even if the table is
// cleared. An unknown path leaves clip as it was.
bool FindClip(const CString& path, Clip& clip)
{
    std::lock_guard lock(s_lock);
    auto found = s_clips.find(std::wstring(path.GetString()));
    if (found == s_clips.end())
        return false;
    clip = found->second;
    return true;
}

class ProbeReader : public CMiner
{
public:
    using CMiner::CMiner;
    // Must run here and not only in the base: once this destructor ends, a request still being
    // served would no longer reach this class's Serve.
    ~ProbeReader() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override
    {
        // Counted before the lookup, so failed probes count as well.
        ++ClipLibrary::s_probes;
        Clip clip {};
        FILETIME created {}, accessed {}, written {};
        const CString path = request->GetTarget().GetPath();
        // The clip has to be in the table and its file has to exist on disk, since the modified
        // time comes from the real file.
        if (!FindClip(path, clip) || !QCFileName::GetFileTime(path, &created, &accessed, &written)) {
            Deliver(request, E_FAIL, nullptr, CTRange());
            return;
        }
        Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
        info->SetFilePath(path);
        info->SetModifiedTime(written);
        info->SetFileStreamCount(1);
        if (clip.audio) {
            // For a sound clip, frames is the number of samples.
            CAudioStreamInfo audio = AudioClipFormat(clip.frames);
            audio.SetModifiedTime(written);
            CAudioStreamInfoArray stream;
            stream.AddFormat(&audio);
            info->SetStream(0, &stream);
        } else {
            CVideoStreamInfo video = ClipFormat(clip.frames, clip.interlacing);
            video.SetModifiedTime(written);
            CVideoStreamInfoArray stream;
            stream.AddFormat(&video);
            info->SetStream(0, &stream);
        }
        Deliver(request, S_OK, info.Get(), CTRange());
    }
};

class VideoReader : public CMiner
{
public:
    using CMiner::CMiner;
    ~VideoReader() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override
    {
        // Counts sleeps of one millisecond, so the real wait may be longer than s_delayMs. The
        // value is read again each round, so lowering it shortens a wait already under way, and an
        // abort ends it.
        for (int waited = 0; waited < ClipLibrary::s_delayMs.load() && !IsAborted(); ++waited)
            ::Sleep(1);
        // An abort also ends this loop; otherwise StopAndWait could never finish while s_stuck is
        // set.
        while (ClipLibrary::s_stuck.load() && !IsAborted())
            ::Sleep(1);
        // Counted after the waits, so a stuck read does not show up here until it is released or
        // aborted.
        ++ClipLibrary::s_reads;
        // The cast relies on this class being registered for MINE_REQUEST_VIDEO only.
        const auto& target = static_cast<const CVideoRequestTarget&>(request->GetTarget());
        Clip clip {};
        if (!FindClip(target.GetPath(), clip)) {
            Deliver(request, E_FAIL, nullptr, CTRange());
            return;
        }
        const LONG frame = target.GetFrame();
        CBitmapPtr bitmap;
        const CBitmapAllocator* allocator = GetAllocator();
        // Used when the miner was created without an allocator.
        CBitmapAllocator fallback;
        if (!(allocator ? allocator : &fallback)
                 ->CreateBitmap(bitmap, kWidth, kHeight, Kernel::PixelFormat_32Opaque, false, OriginType_TopDown)) {
            Deliver(request, E_OUTOFMEMORY, nullptr, CTRange());
            return;
        }
        for (LONG y = 0; y < kHeight; ++y) {
            // The row address is asked for on each line, so nothing here depends on the stride.
            // Pixels are four bytes in the order blue, green, red, alpha.
            BYTE* row = bitmap->GetBits(CPoint(0, y));
            for (LONG x = 0; x < kWidth; ++x) {
                // A tagged clip ignores y, so all its rows are alike; a picture clip ignores the
                // frame number.
                const Pixel p = clip.picture ? PicturePixel(*clip.picture, x, y) : ClipPixel(clip.tag, frame, x);
                row[4 * x + 0] = BYTE(p.b);
                row[4 * x + 1] = BYTE(p.g);
                row[4 * x + 2] = BYTE(p.r);
                row[4 * x + 3] = 255;
            }
        }
        Kernel::CPtr<CVideoFrame> made(new CVideoFrame);
        made->SetBitmap(bitmap.Get());
        made->SetValidRect(CRect(0, 0, kWidth, kHeight));
        made->SetLogicalRect(CRect(0, 0, kWidth, kHeight));
        Deliver(request, S_OK, made.Get(), CTRange());
    }
};

// Every sample of a channel holds the clip's level for it.
class AudioReader : public CMiner
{
public:
    using CMiner::CMiner;
    ~AudioReader() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override
    {
        while (ClipLibrary::s_stuck.load() && !IsAborted())
            ::Sleep(1);
        ++ClipLibrary::s_audioReads;
        const auto& target = static_cast<const CAudioRequestTarget&>(request->GetTarget());
        Clip clip {};
        const CTRange& range = target.GetRange();
        // One tick of the requested range is taken as one sample: ticks 1000 to 1500 give a buffer
        // of 500 samples.
        const LONGLONG start = range.GetLeft().Ticks(), end = range.GetRight().Ticks();
        // A reversed range must be refused before the subtraction below, where a negative length
        // would turn into a huge DWORD. An empty range passes and gives zero samples.
        if (!FindClip(target.GetPath(), clip) || !clip.audio || end < start) {
            Deliver(request, E_FAIL, nullptr, CTRange());
            return;
        }
        const DWORD n = DWORD(end - start);
        Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
        if (!buffer->Create(n, 2, AudioSample_Int16, AudioLayout_Interleaved, false)) {
            Deliver(request, E_OUTOFMEMORY, nullptr, CTRange());
            return;
        }
        for (DWORD i = 0; i < n; ++i) {
            *buffer->GetData16i(0, i) = clip.left;
            *buffer->GetData16i(1, i) = clip.right;
        }
        Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
        frame->SetBuffer(buffer);
        // The valid range counts samples inside the buffer, from zero; the logical range below
        // repeats the position that was requested.
        frame->SetValidRange(Kernel::CInterval<LONG>(0, LONG(n)));
        frame->SetLogicalRange(range);
        frame->SetSampleRate(44100);
        Deliver(request, S_OK, frame.Get(), range);
    }
};

// Gives the factory a plain function pointer for each miner type. The new object belongs to the
// caller.
template <class T>
CMiner* Create(CMineThread* mine, CBitmapAllocator* allocator)
{
    return new T(mine, allocator);
}

} // namespace

// Blue repeats only after 256 frames, since 3 and 256 share no factor: frame 40 gives 120, frame
// 90 gives 270 & 255 = 14. Red runs from 0 at x = 0 to 255 at x = 719; the integer division makes
// x = 360 give 127.
Pixel ClipPixel(int tag, LONG frame, LONG x)
{
    return Pixel { int((frame * 3) & 255), tag, int(x * 255 / (kWidth - 1)), 255 };
}

// Takes logical coordinates and shifts them into the bitmap through the valid rectangle: with
// logical.left 10 and valid.left 4, x = 12 reads bitmap column 6. The -1 outside can never equal a
// real channel value, so a comparison with an expected colour fails.
Pixel PixelAt(const CVideoFrame& frame, LONG x, LONG y)
{
    const CBitmap* bitmap = frame.GetBitmap();
    const CRect logical = frame.GetLogicalRect(), valid = frame.GetValidRect();
    if (!bitmap || !logical.PtInRect(CPoint(x, y)))
        return Pixel { -1, -1, -1, -1 };
    const CPoint at(x - logical.left + valid.left, y - logical.top + valid.top);
    const BYTE* p = bitmap->GetBits(at);
    if (bitmap->GetBitsPerPixel() == 24)
        return Pixel { p[0], p[1], p[2], 255 };
    return Pixel { p[0], p[1], p[2], p[3] };
}

// Serves both as a clip's description and, with zero frames, as the engine's output format.
CVideoStreamInfo ClipFormat(LONG frames, LONG interlacing)
{
    CVideoStreamInfo info;
    info.SetFrameRate(25.0);
    info.SetSampleCount(frames);
    info.SetInterlacingType(InterlaceType(interlacing));
    CDIBFormat format(CSize(kWidth, kHeight));
    format.SetPixelFormat(Kernel::PixelFormat_32Opaque);
    format.SetPixelAspectRatio(1.0);
    info.SetDIBFormat(format);
    return info;
}

CAudioStreamInfo AudioClipFormat(LONG samples)
{
    CAudioStreamInfo info(CPCMFormat(44100, 16, 2));
    info.SetSampleCount(samples);
    return info;
}

std::string WritePicture(const CVideoFrame& frame, const std::string& name)
{
    const CRect logical = frame.GetLogicalRect();
    QImage image(logical.Width(), logical.Height(), QImage::Format_RGB32);
    for (LONG y = 0; y < logical.Height(); ++y)
        for (LONG x = 0; x < logical.Width(); ++x) {
            // The image starts at (0, 0), while PixelAt wants logical coordinates, hence the added
            // origin.
            const Pixel p = PixelAt(frame, logical.left + x, logical.top + y);
            image.setPixel(int(x), int(y), qRgb(p.r, p.g, p.b));
        }
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    const std::string path = std::string(VN_TEST_OUTPUT) + "/" + name;
    image.save(QString::fromStdString(path), "PNG");
    return path;
}

ClipLibrary::ClipLibrary()
{
    // The switches and counters are reset before the miners are registered, so nothing left over
    // from an earlier test reaches them.
    s_delayMs = 0;
    s_stuck = false;
    s_reads = 0;
    s_probes = 0;
    s_audioReads = 0;
    s_oldProbe = CMinerFactory::Register(MINE_REQUEST_FORMATS, CMinerFactory::AnyType, &Create<ProbeReader>);
    s_oldVideo = CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, &Create<VideoReader>);
    s_oldAudio = CMinerFactory::Register(MINE_REQUEST_AUDIO, CMinerFactory::AnyType, &Create<AudioReader>);
}

ClipLibrary::~ClipLibrary()
{
    // Releases miners that still wait in the stuck loop before the old creators go back.
    s_stuck = false;
    CMinerFactory::Register(MINE_REQUEST_FORMATS, CMinerFactory::AnyType, s_oldProbe);
    CMinerFactory::Register(MINE_REQUEST_VIDEO, CMinerFactory::AnyType, s_oldVideo);
    CMinerFactory::Register(MINE_REQUEST_AUDIO, CMinerFactory::AnyType, s_oldAudio);
    std::lock_guard lock(s_lock);
    s_clips.clear();
}

std::wstring ClipLibrary::Add(const std::string& name, int tag, LONG frames, LONG interlacing)
{
    const std::string native = m_folder.Native(name);
    // The content is never read; the file is there so that the probe can get its modified time.
    std::ofstream(native) << "clip";
    const std::wstring path = std::filesystem::path(native).wstring();
    std::lock_guard lock(s_lock);
    // The path is the key the miners look up, so tests must use the returned string. Adding the
    // same name again replaces the clip. The tag becomes the green byte and should lie within 0 to
    // 255.
    s_clips[path] = Clip { tag, frames, interlacing };
    return path;
}

std::wstring ClipLibrary::AddPicture(const std::string& name, const QImage& picture, LONG frames)
{
    const std::string native = m_folder.Native(name);
    std::ofstream(native) << "picture";
    const std::wstring path = std::filesystem::path(native).wstring();
    std::lock_guard lock(s_lock);
    Clip clip { 0, frames, 0 };
    // Brought to the exact clip size, without keeping the aspect ratio, so that PicturePixel can
    // read every x and y of the frame.
    clip.picture = std::make_shared<const QImage>(picture.convertToFormat(QImage::Format_RGB32).scaled(kWidth, kHeight));
    s_clips[path] = clip;
    return path;
}

std::wstring ClipLibrary::AddAudio(const std::string& name, short left, short right, LONG samples)
{
    const std::string native = m_folder.Native(name);
    std::ofstream(native) << "sound";
    const std::wstring path = std::filesystem::path(native).wstring();
    std::lock_guard lock(s_lock);
    // The sample count goes into frames; the tag and interlacing mean nothing for sound.
    Clip clip { 0, samples, 0 };
    clip.audio = true;
    clip.left = left;
    clip.right = right;
    s_clips[path] = clip;
    return path;
}

TestEngine::TestEngine() : m_engine(new CRenderEngine)
{
    m_engine->CreateDefaultObjects();
    m_engine->Connect();
    m_engine->StartMine();
    // Zero samples, because this describes the output and not a clip.
    m_engine->SetVideoFormat(ClipFormat(0));
}

TestEngine::~TestEngine()
{
    m_engine.reset();
}

} // namespace ClipTest
