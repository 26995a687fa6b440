/*
 * Serves picture and sound requests for QuickTime movies, and describes a movie's streams for the
 * probe. A request passes through StartQuickTime and OpenTarget, which keep the library session
 * and the movie from one request to the next and answer the request themselves when they fail.
 * Video then sets the movie's time and draws it, straight into the frame's bitmap where the
 * layouts match and through the miner's own world otherwise. Sound is pulled through a converter
 * whose callback reads the media packet by packet; the last decoded stretch and its media times
 * stay in the miner, so consecutive requests carry on without a restart.
 */
#include "readers/quicktime/QuickTimeMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/ReaderFrames.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/module/MediaSwitches.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"

#include <Common/FileName.h>

#include <QuarnQuickTime.h>


#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace QuarnAV {

namespace {

CMiner* CreateQuickTimeVideoMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CQuickTimeVideoMiner(owner, allocator);
}

// Sound needs no bitmaps, so the allocator every creator is handed goes unused here.
CMiner* CreateQuickTimeAudioMiner(CMineThread* owner, CBitmapAllocator*)
{
    return new CQuickTimeAudioMiner(owner);
}

// Registration happens while this constant is initialised, before any request can look up a miner.
// The comma expression runs both calls and ends in true only to give the constant a value.
const bool quickTimeMinersRegistered =
    (CMinerFactory::Register(MINE_REQUEST_VIDEO, Miner_QuickTime, &CreateQuickTimeVideoMiner),
     CMinerFactory::Register(MINE_REQUEST_AUDIO, Miner_QuickTime, &CreateQuickTimeAudioMiner), true);

// Both searches skip tracks that are switched off. The first matches a media type, the second a
// characteristic, so that anything visible counts as a picture whatever its media type.
constexpr SInt32 TrackMediaEnabled = movieTrackMediaType | movieTrackEnabledOnly;
constexpr SInt32 TrackCharacteristicEnabled = movieTrackCharacteristic | movieTrackEnabledOnly;

// The first sample description of a sound media; false when QuickTime has none.
bool ReadSoundDescription(Media media, SoundDescription& description, std::vector<BYTE>* waveAtom)
{
    // The handle starts empty and QuickTime grows it to the description's size. Its size is
    // therefore checked before the copy: a shorter one would be read past its end.
    Handle handle = QQT_NewHandle(0);
    if (!handle)
        return false;
    QQT_GetMediaSampleDescription(media, 1, reinterpret_cast<SampleDescriptionHandle>(handle));
    bool ok = QQT_GetMoviesError() == noErr && size_t(QQT_GetHandleSize(handle)) >= sizeof(SoundDescription);
    if (ok) {
        std::memcpy(&description, *handle, sizeof description);
        Handle atom = nullptr;
        if (waveAtom
            && QQT_GetSoundDescriptionExtension(reinterpret_cast<SoundDescriptionHandle>(handle), &atom,
                                                siDecompressionParams)
                == noErr
            && atom) {
            // A handle's block may move while it is unlocked, so it is locked while its bytes are
            // copied. The atom is the caller's to dispose of, apart from the description's own
            // handle.
            QQT_HLock(atom);
            waveAtom->assign(*atom, *atom + QQT_GetHandleSize(atom));
            QQT_HUnlock(atom);
            QQT_DisposeHandle(atom);
        }
    }
    QQT_DisposeHandle(handle);
    return ok;
}

// What of a sound media its track plays: from the media time at the track's
// start (an encoder's lead-in before it is left out) for the track's length.
void SoundSpan(Track track, Media media, TimeScale movieScale, TimeValue& start, LONGLONG& count)
{
    // QuickTime answers -1 when the track starts with an empty edit. That counts as the media's
    // beginning, so start cannot be negative.
    const TimeValue first = QQT_TrackTimeToMediaTime(0, track);
    start = first > 0 ? first : 0;
    count = std::max<LONGLONG>(0, LONGLONG(QQT_GetMediaDuration(media)) - start);
    const TimeScale mediaScale = QQT_GetMediaTimeScale(media);
    if (movieScale > 0 && mediaScale > 0) {
        // The track's length is in movie units and is converted to media units, rounded to the
        // nearest. With a movie scale of 600, a media scale of 44100 and a track of 1500 units
        // (2.5 seconds), the result is 110250. The smaller of this and what the media holds after
        // start is the count.
        const LONGLONG shown = (LONGLONG(QQT_GetTrackDuration(track)) * mediaScale + movieScale / 2) / movieScale;
        count = std::min(count, shown);
    }
}

// Only 8- and 16-bit sound reaches the engine: anything wider is converted to 16.
LONG DeliveredBits(LONG sampleSize)
{
    // Every value but 8 gives 16, including a size of 0 from a compressed format. The stream's
    // description and the converter's output both use this rule and must agree.
    return sampleSize == 8 ? 8 : 16;
}

} // namespace

// ---------------------------------------------------------------- base

bool CQuickTimeMiner::StartQuickTime(CMineRequest* request)
{
    // The two start calls count as one: if the second fails, the first is undone and the flag
    // stays false, so the next request tries again. OnExit undoes both when the flag is set.
    if (!m_quickTimeStarted) {
        if (QQT_InitializeQTML(0) == noErr) {
            if (QQT_EnterMovies() == noErr)
                m_quickTimeStarted = true;
            else
                QQT_TerminateQTML();
        }
    }
    if (!m_quickTimeStarted)
        Deliver(request, E_FAIL, nullptr, CTRange());
    return m_quickTimeStarted;
}

// False means the request has already been answered, so the caller must simply return. The open
// path is recorded only after every check has passed; a failed open leaves it empty and the next
// request opens the file anew.
bool CQuickTimeMiner::OpenTarget(CMineRequest* request, const CMineRequestTarget& target)
{
    if (target.GetPath() == m_openPath)
        return true;
    CloseMovie();
    m_openPath.Empty();
    if (!OpenMovie(target.GetPath())) {
        Deliver(request, E_FAIL, nullptr, CTRange());
        return false;
    }
    // A file that changed is refused with a code of its own, apart from the E_FAIL of a file that
    // does not open, and the source is marked as failed.
    if (target.HasFileChanged()) {
        CloseMovie();
        SetSourceFailed();
        Deliver(request, OLE_E_NOTRUNNING, nullptr, CTRange());
        return false;
    }
    m_openPath = target.GetPath();
    return true;
}

bool CQuickTimeMiner::OpenMovie(LPCTSTR path)
{
    if (!QuickTime::OpenMovieFile(path, m_movie, m_fileRef)) {
        CloseMovie();
        return false;
    }
    // The units per second of the movie's time. Video request times and the sound track's span are
    // converted with it.
    m_timeScale = QQT_GetMovieTimeScale(m_movie);
    return true;
}

// Copes with a movie that is only half open or not open at all, which OpenMovie relies on when it
// fails midway. Clearing the path makes the next OpenTarget open the file again even if it is the
// same one.
void CQuickTimeMiner::CloseMovie()
{
    if (m_movie)
        QQT_DisposeMovie(m_movie);
    if (m_fileRef)
        QQT_CloseMovieFile(m_fileRef);
    m_movie = nullptr;
    m_fileRef = 0;
    m_openPath.Empty();
}

// The movie has to go while QuickTime still runs, so it is closed before the library calls are
// undone, in the reverse of their starting order.
void CQuickTimeMiner::OnExit()
{
    CloseMovie();
    if (m_quickTimeStarted) {
        QQT_ExitMovies();
        QQT_TerminateQTML();
        m_quickTimeStarted = false;
    }
    CMiner::OnExit();
}

// Works without a miner: it opens a QuickTime session of its own and closes it on every way out.
// The answer is true once at least one stream, picture or sound, has been described.
bool GetQuickTimeStreams(LPCTSTR path, CMediaFileStreamsInfo& info)
{
    if (QQT_InitializeQTML(0) != noErr)
        return false;
    if (QQT_EnterMovies() != noErr) {
        QQT_TerminateQTML();
        return false;
    }
    bool described = false;
    Movie movie = nullptr;
    SInt16 fileRef = 0;
    if (QuickTime::IsQuickTimeInstalled() && QuickTime::IsMovieFile(path)
        && QuickTime::OpenMovieFile(path, movie, fileRef)) {
        info.SetFilePath(path);
        FILETIME created {}, accessed {}, written {};
        if (QCFileName::GetFileTime(path, &created, &accessed, &written)) {
            info.SetModifiedTime(written);
            Rect box {};
            QQT_GetMovieBox(movie, &box);
            const TimeScale scale = QQT_GetMovieTimeScale(movie);
            const TimeValue duration = QQT_GetMovieDuration(movie);
            bool video = false;
            // One picture stream stands for the whole movie: its size is the movie's box and its
            // length the movie's duration, not those of a single track.
            if (QQT_GetMovieIndTrackType(movie, 1, VisualMediaCharacteristic, TrackCharacteristicEnabled)) {
                video = true;
                info.SetFileStreamCount(1);
                CVideoStreamInfo stream;
                stream.SetMinerType(Miner_QuickTime);
                // The negative rate makes the video miner's Serve take the request's time instead
                // of working one out from a frame number.
                stream.SetFrameRate(-1.0);  // frames come at the movie's own times
                stream.SetInterlacingType(Interlace_Progressive);
                stream.SetModifiedTime(written);
                CTDur length;
                // A duration of 1500 at a scale of 600 is 2.5 seconds. A scale of 0 gives a length
                // of 0 instead of a division by zero.
                length.SetSeconds(scale > 0 ? double(duration) / double(scale) : 0.0);
                stream.SetDuration(length);
                // This size is only a starting value; the movie's box replaces it below.
                CDIBFormat format(CSize(320, 240));
                format.SetPixelAspectRatio(1.0);
                format.SetFrameSize(CSize(box.right - box.left, box.bottom - box.top));
                format.SetPixelFormat(Kernel::PixelFormat(3));
                stream.SetDIBFormat(format);
                CVideoStreamInfoArray formats;
                formats.AddFormat(&stream);
                info.SetStream(0, &formats);
                described = true;
            }
            Track sound = QQT_GetMovieIndTrackType(movie, 1, SoundMediaType, TrackMediaEnabled);
            Media media = sound ? QQT_GetTrackMedia(sound) : nullptr;
            if (media) {
                info.SetFileStreamCount(video ? 2 : 1);
                SoundDescription description {};
                // Sound with several sample descriptions can change format midway, while the
                // converter is set up from the first alone. Only media with exactly one
                // description are offered.
                if (QQT_GetMediaSampleDescriptionCount(media) == 1
                    && ReadSoundDescription(media, description, nullptr)) {
                    CPCMFormat pcm;
                    // The rate is a 16.16 fixed-point number: 0xAC440000 shifted down by 16 is
                    // 44100.
                    pcm.SetSampleRate(LONG(description.sampleRate >> 16));
                    pcm.SetBitsPerSample(DeliveredBits(description.sampleSize));
                    pcm.SetChannelCount(description.numChannels);
                    TimeValue start = 0;
                    LONGLONG count = 0;
                    SoundSpan(sound, media, scale, start, count);
                    CAudioStreamInfo stream;
                    stream.SetMinerType(Miner_QuickTime);
                    stream.SetSampleCount(LONG(count));
                    stream.SetModifiedTime(written);
                    stream.SetPCMFormat(pcm);
                    CAudioStreamInfoArray formats;
                    formats.AddFormat(&stream);
                    // Sound takes index 1 behind a picture stream and index 0 when it is alone.
                    info.SetStream(video ? 1 : 0, &formats);
                    described = true;
                }
            }
        }
    }
    // Reached with or without an open movie, hence the tests; both must be released before the
    // session ends below.
    if (fileRef)
        QQT_CloseMovieFile(fileRef);
    if (movie)
        QQT_DisposeMovie(movie);
    QQT_ExitMovies();
    QQT_TerminateQTML();
    return described;
}

// ---------------------------------------------------------------- video

bool CQuickTimeVideoMiner::OpenMovie(LPCTSTR path)
{
    if (!CQuickTimeMiner::OpenMovie(path))
        return false;
    QQT_GetMovieBox(m_movie, &m_box);
    // Without a graphics world the reader has no pixels: its frames fail.
    if (QQT_QTNewGWorld(&m_world, k32BGRAPixelFormat, &m_box, nullptr, nullptr, 0) != noErr) {
        // Opening still succeeds, so the file stays open and each frame request fails by itself.
        m_world = nullptr;
        return true;
    }
    m_pixels = QQT_GetGWorldPixMap(m_world);
    // Locked for as long as the world lives, so that the pixels' address holds while Serve copies
    // from them.
    if (m_pixels)
        QQT_LockPixels(m_pixels);
    QQT_SetMovieGWorld(m_movie, m_world, nullptr);
    return true;
}

// The movie goes first because it draws into the world. The pixel map belongs to the world and is
// only forgotten here, not disposed of.
void CQuickTimeVideoMiner::CloseMovie()
{
    CQuickTimeMiner::CloseMovie();
    if (m_world)
        QQT_DisposeGWorld(m_world);
    m_world = nullptr;
    m_pixels = nullptr;
}

// Draws the movie at its current time into the given world. Callers set the time beforehand. False
// means that no region could be made to save the clip and nothing was drawn.
bool CQuickTimeVideoMiner::DrawMovie(GWorldPtr world)
{
    RgnHandle saved = QQT_NewRgn();
    if (!saved)
        return false;
    // The clip and the current port are QuickTime's one state for everyone.
    CLockQuickTime lock;
    if (world != m_world)
        QQT_SetMovieGWorld(m_movie, world, nullptr);
    QQT_GetMovieBox(m_movie, &m_box);
    QQT_GetClip(saved);
    QQT_ClipRect(&m_box);
    // Marks the whole movie as needing a redraw; the task call after it does the drawing. Without
    // the mark, a request for the time already shown could leave the world untouched.
    QQT_UpdateMovie(m_movie);
    QQT_MoviesTask(m_movie, 0);
    QQT_SetClip(saved);
    QQT_DisposeRgn(saved);
    // The movie must not keep pointing at a passing world, which DrawIntoBitmap disposes of right
    // after this returns.
    if (world != m_world)
        QQT_SetMovieGWorld(m_movie, m_world, nullptr);
    return true;
}

// Wraps the bitmap's own memory in a temporary world, which saves a copy. That needs a top-down
// 32-bit bitmap of exactly the box's size, with the box at the origin. False sends Serve to the
// copying way, which writes over whatever was left here, marks included.
bool CQuickTimeVideoMiner::DrawIntoBitmap(CBitmap& bitmap)
{
    const LONG width = bitmap.Width(), height = bitmap.Height();
    QQT_GetMovieBox(m_movie, &m_box);
    if (!m_world || bitmap.IsBottomUp() || m_box.top != 0 || m_box.left != 0 || m_box.right != width ||
        m_box.bottom != height || bitmap.GetBitsPerPixel() != 32)
        return false;
    BYTE* first = bitmap.GetBits(CPoint(0, 0));
    const LONG rowBytes = bitmap.GetRowByteInc();
    // Rows must be packed and their length must fit the 14 bits a pixel map has for it: a width of
    // 4095 gives 16380 and passes, 4096 gives 16384 and does not.
    if (!first || rowBytes != width * 4 || rowBytes > 0x3FFF)
        return false;
    GWorldPtr world = nullptr;
    if (QQT_QTNewGWorldFromPtr(&world, k32BGRAPixelFormat, &m_box, nullptr, nullptr, 0, first, rowBytes) != noErr ||
        !world)
        return false;
    // Marks in the four corners: a picture drawn over all of them covers the
    // whole frame (what a movie draws is one convex shape); one that leaves any
    // is drawn again the usual way.
    constexpr DWORD kMark = 0x5A3C96E1u;
    BYTE* corners[4] = { first, bitmap.GetBits(CPoint(width - 1, 0)), bitmap.GetBits(CPoint(0, height - 1)),
                         bitmap.GetBits(CPoint(width - 1, height - 1)) };
    for (BYTE* corner : corners)
        std::memcpy(corner, &kMark, 4);
    bool drawn = DrawMovie(world);
    // A picture whose corner pixel happens to equal the mark is taken as not drawn. That costs a
    // second drawing, not a wrong frame.
    for (const BYTE* corner : corners)
        drawn = drawn && std::memcmp(corner, &kMark, 4) != 0;
    // Frees only the wrapper; the pixels stay with the bitmap.
    QQT_DisposeGWorld(world);
    return drawn;
}

void CQuickTimeVideoMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    if (!StartQuickTime(request))
        return;
    if (request->GetTarget().GetType() != MINE_REQUEST_VIDEO)
        return Deliver(request, E_FAIL, nullptr, none);
    const auto& target = static_cast<const CVideoRequestTarget&>(request->GetTarget());
    if (!OpenTarget(request, target))
        return;
    const CVideoStreamInfo& info = target.GetStreamInfo();
    TimeValue time = 0;
    if (info.GetFrameRate() <= 0 || target.IsRequestByTime())
        time = TimeValue(target.GetTime().GetSamplesAtRate(double(m_timeScale)));
    else
        time = TimeValue(std::llround(double(m_timeScale) / info.GetFrameRate() * (double(target.GetFrame()) + 0.5)));
    QQT_SetMovieTimeValue(m_movie, time);

    const LONG width = info.GetDIBFormat().GetWidth();
    const LONG height = info.GetDIBFormat().GetHeight();
    CBitmapPtr bitmap;
    const CBitmapAllocator global;
    const CBitmapAllocator& maker = GetAllocator() ? *GetAllocator() : global;
    // Top-down rows, as the movie's world lays them out, unless the engine forces
    // the other order: then the picture is drawn into the world and copied.
    const OriginType rows = maker.GetForcedOrigin() == OriginType_BottomUp ? OriginType_BottomUp : OriginType_TopDown;
    if (!maker.CreateForcedBitmap(bitmap, width, height, info.GetDIBFormat().GetPixelFormat(), false, rows))
        return Deliver(request, E_FAIL, nullptr, none);
    // Only whole 3- or 4-byte pixels can be filled from the world's 4-byte ones.
    const LONG bytes = bitmap->GetBitsPerPixel() / 8;
    if (bytes != 3 && bytes != 4)
        return Deliver(request, E_FAIL, nullptr, none);
    // The movie draws straight into a 32-bit frame of its box's size; else into
    // the reader's own world, which is copied.
    bool drawn = bytes == 4 && DrawIntoBitmap(*bitmap);
    if (!drawn) {
        Ptr base = nullptr;
        LONG rowBytes = 0;
        if (!DrawMovie(m_world))
            return Deliver(request, E_FAIL, nullptr, none);
        {
            // DrawMovie gave up its lock on returning, so the pixel map is read under a new one.
            CLockQuickTime lock;
            if (m_pixels) {
                base = QQT_GetPixBaseAddr(m_pixels);
                // The top two bits of a pixel map's row length are flags and are masked off.
                rowBytes = (*m_pixels)->rowBytes & 0x3FFF;
            }
        }
        if (!base)
            return Deliver(request, E_FAIL, nullptr, none);
        // A box larger than the bitmap is clipped to it; a smaller one leaves the rest
        // as the bitmap's memory had it, so it is cleared first.
        const LONG rows = std::min<LONG>(m_box.bottom - m_box.top, bitmap->Height());
        const LONG columns = std::min<LONG>(m_box.right - m_box.left, bitmap->Width());
        // A box of 320 by 240 in a bitmap 400 wide fills 320 columns; the other 80 stay cleared.
        if (rows < bitmap->Height() || columns < bitmap->Width())
            bitmap->Clear(0);
        for (LONG y = 0; y < rows; ++y) {
            // The world's rows may be padded, so they are stepped by its own row length. The
            // target row is asked for by its number, which suits either row order.
            const BYTE* in = reinterpret_cast<const BYTE*>(base) + size_t(y) * size_t(rowBytes);
            BYTE* out = bitmap->GetBits(CPoint(0, y));
            if (bytes == 4) {
                std::memcpy(out, in, size_t(columns) * 4);
            } else {
                // The world holds blue, green, red, alpha; the first three bytes are kept and
                // alpha is dropped.
                for (LONG x = 0; x < columns; ++x)
                    std::memcpy(out + x * 3, in + x * 4, 3);
            }
        }
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(info.GetInterlacingType()));
    Deliver(request, S_OK, frame.Get(), none);
}

// ---------------------------------------------------------------- audio

CQuickTimeAudioMiner::~CQuickTimeAudioMiner()
{
    // The thread must have stopped before the output buffer goes, since a conversion may still be
    // writing into it.
    StopAndWait();
    delete[] m_output;
}

// A running conversion is ended while its converter is still open, and the converter goes before
// the media it reads. The stream number of -1 makes the next request select its track again.
void CQuickTimeAudioMiner::CloseMovie()
{
    EndConversion();
    ReleaseConverter();
    CQuickTimeMiner::CloseMovie();
    m_track = nullptr;
    m_media = nullptr;
    m_selectedStream = -1;
}

// The stream number is only remembered, to notice a change. The track is the first enabled sound
// track, the same one GetQuickTimeStreams describes. Any converter from before is dropped, so
// Serve prepares a new one.
bool CQuickTimeAudioMiner::SelectSoundTrack(LONG stream)
{
    m_track = QQT_GetMovieIndTrackType(m_movie, 1, SoundMediaType, TrackMediaEnabled);
    m_media = m_track ? QQT_GetTrackMedia(m_track) : nullptr;
    if (!m_media) {
        m_selectedStream = -1;
        return false;
    }
    m_selectedStream = stream;
    EndConversion();
    ReleaseConverter();
    return true;
}

// Sets up everything a conversion needs except its position, which BeginConversion gives. On
// failure the converter is left null, so the next request tries again.
bool CQuickTimeAudioMiner::PrepareConverter(const CAudioStreamInfo& info)
{
    m_bytesPerSample = DeliveredBits(info.GetPCMFormat().GetBitsPerSample()) / 8;
    m_channels = info.GetPCMFormat().GetChannelCount();
    // Convert divides by the bytes of a frame, so a channel count of zero must stop here.
    if (m_channels <= 0)
        return false;
    SoundDescription description {};
    std::vector<BYTE> waveAtom;
    if (!ReadSoundDescription(m_media, description, &waveAtom))
        return false;
    SoundComponentData input {};
    input.format = description.dataFormat;
    input.numChannels = description.numChannels;
    input.sampleSize = description.sampleSize;
    input.sampleRate = description.sampleRate;
    // Starting from the input's values keeps the sample rate as it is. The formats chosen are
    // signed little-endian 16-bit and unsigned 8-bit, matching the sample types Serve gives its
    // buffer.
    SoundComponentData output = input;
    output.format = m_bytesPerSample == 2 ? FOUR_CHAR_CODE("sowt") : FOUR_CHAR_CODE("raw ");
    output.sampleSize = SInt16(m_bytesPerSample * 8);
    output.numChannels = SInt16(m_channels);
    m_variableRate = description.compressionID == -2;
    if (QQT_SoundConverterOpen(&input, &output, &m_converter) != noErr) {
        m_converter = nullptr;
        return false;
    }
    // Without this the converter would not expect packets of varying size from Fill.
    QQT_SoundConverterSetInfo(m_converter, siClientAcceptsVBR, reinterpret_cast<void*>(1));
    // The decoder's settings go in as the atom's bytes in a locked handle.
    Handle atom = nullptr;
    if (!waveAtom.empty() && QQT_PtrToHand(waveAtom.data(), &atom, SInt32(waveAtom.size())) == noErr && atom)
        QQT_HLock(atom);
    const OSErr set = QQT_SoundConverterSetInfo(m_converter, siDecompressionParams, atom ? *atom : nullptr);
    if (atom) {
        QQT_HUnlock(atom);
        QQT_DisposeHandle(atom);
    }
    // A decoder that knows no such settings is no error; any other refusal means it could not
    // decode the sound properly.
    if (set != noErr && set != siUnknownInfoType) {
        QQT_SoundConverterClose(m_converter);
        m_converter = nullptr;
        return false;
    }
    // Made once and kept when converters change; the destructor frees it.
    if (!m_output)
        m_output = new BYTE[OutputBytes];
    m_mediaDuration = QQT_GetMediaDuration(m_media);
    LONGLONG count = 0;
    // Only the start is wanted here; the count serves the stream's description.
    SoundSpan(m_track, m_media, m_timeScale, m_mediaStart, count);
    // Room for a second of sound and 1000 samples more, at 4 bytes a sample and channel: 44100 Hz
    // stereo gives 45100 * 2 * 4 = 360800 bytes.
    m_sampleHandleSize = (SInt32(description.sampleRate >> 16) + 1000) * std::max<SInt32>(description.numChannels, 1) * 4;
    m_sampleHandle = QQT_NewHandle(m_sampleHandleSize);
    if (!m_sampleHandle) {
        ReleaseConverter();
        return false;
    }
    // Moved to the end of the heap before a long lock, so that it does not split the free memory.
    // The lock lasts until ReleaseConverter, because the source record points into the block.
    QQT_MoveHHi(m_sampleHandle);
    QQT_HLock(m_sampleHandle);
    m_source = ExtendedSoundComponentData {};
    m_source.desc = input;
    m_source.desc.flags = kExtendedSoundData;
    m_source.desc.buffer = reinterpret_cast<UInt8*>(*m_sampleHandle);
    m_source.recordSize = sizeof(ExtendedSoundComponentData);
    // Tells the converter to go by the buffer's bytes and not by the sample count; for
    // variable-rate sound the packet size Fill sets counts as well.
    m_source.extendedFlags = kExtendedSoundSampleCountNotValid | kExtendedSoundBufferSizeValid
        | (m_variableRate ? kExtendedSoundCommonFrameSizeValid : 0);
    m_fill = QQT_NewSoundConverterFillBufferDataUPP(&CQuickTimeAudioMiner::FillCallback);
    return true;
}

// May be called again or after a partial setup, as each part is tested and cleared. A conversion
// has to be ended beforehand: this clears the running flag that EndConversion looks at.
void CQuickTimeAudioMiner::ReleaseConverter()
{
    if (m_fill)
        QQT_DisposeSoundConverterFillBufferDataUPP(m_fill);
    m_fill = nullptr;
    if (m_sampleHandle) {
        QQT_HUnlock(m_sampleHandle);
        QQT_DisposeHandle(m_sampleHandle);
    }
    m_sampleHandle = nullptr;
    if (m_converter)
        QQT_SoundConverterClose(m_converter);
    m_converter = nullptr;
    m_running = false;
}

void CQuickTimeAudioMiner::BeginConversion(LONGLONG start)
{
    QQT_SoundConverterBeginConversion(m_converter);
    // Media times are 32-bit, so the start is held to their range.
    m_nextMediaTime = TimeValue(std::clamp<LONGLONG>(start, 0, 0x7FFFFFFF));
    // A compressed packet's sound overlaps the packets before it: decoding
    // begins two packets early, and what comes before the start is dropped.
    for (int i = 0; i < 2 && m_variableRate && m_nextMediaTime > 0; ++i) {
        // The null buffer asks only where the packet before this time begins. With packets of 1024
        // and a start of 5000, the time 4999 gives 4096, then 4095 gives 3072, where reading
        // starts.
        TimeValue earlier = 0;
        if (QQT_GetMediaSample(m_media, nullptr, 0, nullptr, m_nextMediaTime - 1, &earlier, nullptr, nullptr, nullptr, 0,
                               nullptr, nullptr)
            != noErr)
            break;
        m_nextMediaTime = earlier;
    }
    m_moreData = m_nextMediaTime < m_mediaDuration;
    m_source.bufferSize = 0;
    m_running = true;
    // The decoded range has no place in the media yet; Fill sets it from the first packet's real
    // time.
    m_firstFill = true;
    m_decodedStart = m_decodedEnd = 0;
}

// The converter has to be flushed before it can begin again. What it still gives is discarded, and
// since it overwrites the output buffer, the decoded range is emptied too.
void CQuickTimeAudioMiner::EndConversion()
{
    if (!m_running)
        return;
    UInt32 frames = 0, bytes = 0;
    QQT_SoundConverterEndConversion(m_converter, m_output, &frames, &bytes);
    m_decodedStart = m_decodedEnd = 0;
    m_running = false;
}

Boolean CQuickTimeAudioMiner::FillCallback(SoundComponentDataPtr* data, void* reader)
{
    return static_cast<CQuickTimeAudioMiner*>(reader)->Fill(data);
}

// Called by the converter from within Convert whenever it wants more input. Each call hands over
// what one media read returns; false tells the converter that the source has run dry.
Boolean CQuickTimeAudioMiner::Fill(SoundComponentDataPtr* data)
{
    auto noMore = [this] {
        m_moreData = false;
        m_source.desc.sampleCount = 0;
        m_source.desc.buffer = nullptr;
        m_source.bufferSize = 0;
        m_source.commonFrameSize = 0;
    };
    if (m_nextMediaTime >= m_mediaDuration)
        noMore();
    if (m_moreData) {
        SInt32 size = 0, count = 0;
        TimeValue sampleTime = 0, durationPerSample = 0;
        const OSErr result = QQT_GetMediaSample(m_media, m_sampleHandle, m_sampleHandleSize, &size, m_nextMediaTime,
                                                &sampleTime, &durationPerSample, nullptr, nullptr, 0, &count, nullptr);
        // A failed read ends the data; what it handed back is not used.
        if (result != noErr || size <= 0 || count <= 0 || size > QQT_GetHandleSize(m_sampleHandle)) {
            noMore();
        } else {
            if (m_firstFill) {
                // The packet may begin before the time asked for. Recording its true start lets
                // CopyDecoded leave out the lead-in.
                m_decodedStart = m_decodedEnd = sampleTime;
                m_firstFill = false;
            }
            // The next read begins where this one ended: a packet at 3072 lasting 1024 leads to
            // 4096.
            m_nextMediaTime = sampleTime + durationPerSample * count;
            m_source.desc.buffer = reinterpret_cast<UInt8*>(*m_sampleHandle);
            m_source.desc.sampleCount = durationPerSample * count;
            m_source.bufferSize = size;
            if (m_variableRate)
                m_source.commonFrameSize = size / count;
        }
    }
    *data = &m_source.desc;
    return m_moreData;
}

// Copies the part of the request that the output buffer holds and answers whether more is needed.
// For a request of 5000 to 6000 with 3072 to 5120 decoded, 120 frames go from position 1928 to the
// buffer's beginning, and the answer is true.
bool CQuickTimeAudioMiner::CopyDecoded(CAudioBuffer& buffer, LONGLONG start, LONGLONG end)
{
    const LONGLONG from = std::max(start, m_decodedStart);
    const LONGLONG to = std::min(end, m_decodedEnd);
    if (from < to) {
        const size_t frame = size_t(m_bytesPerSample) * size_t(m_channels);
        std::memcpy(buffer.GetInterleavedData(DWORD(from - start)), m_output + size_t(from - m_decodedStart) * frame,
                    size_t(to - from) * frame);
    }
    return m_decodedEnd < end;
}

// Uses what the last request left decoded, then fills the output buffer again and again until the
// request's end is reached or the sound runs out. Running out is not a failure; only an error from
// the converter is.
bool CQuickTimeAudioMiner::Convert(CAudioBuffer& buffer, LONGLONG start, LONGLONG end)
{
    bool moreNeeded = m_firstFill ? true : CopyDecoded(buffer, start, end);
    bool converterHasData = true;
    OSErr last = noErr;
    const LONGLONG frameBytes = LONGLONG(m_bytesPerSample) * m_channels;
    while (moreNeeded && converterHasData) {
        // New output follows directly on the old. On the first fill, Fill sets the start during
        // the call below.
        if (!m_firstFill)
            m_decodedStart = m_decodedEnd;
        UInt32 bytes = 0, frames = 0, flags = 0;
        last = QQT_SoundConverterFillBuffer(m_converter, m_fill, this, m_output, OutputBytes, &bytes, &frames, &flags);
        if (last != noErr)
            break;
        // Bytes are turned into frames: 8192 bytes of 16-bit stereo, at 4 bytes a frame, are 2048
        // frames.
        m_decodedEnd = m_decodedStart + LONGLONG(bytes) / frameBytes;
        moreNeeded = CopyDecoded(buffer, start, end);
        // A buffer filled to the brim says nothing of the end: the
        // converter is done when its source ran dry and nothing is left over.
        if ((flags & kSoundConverterDidntFillBuffer) && !(flags & kSoundConverterHasLeftOverData))
            converterHasData = false;
    }
    if (last == noErr && !converterHasData && moreNeeded && m_running) {
        UInt32 frames = 0, bytes = 0;
        // Ending the conversion brings out the last frames the decoder held back, which may still
        // belong to the request. The range is emptied afterwards, so nothing is reused from a
        // finished conversion.
        last = QQT_SoundConverterEndConversion(m_converter, m_output, &frames, &bytes);
        if (last == noErr && frames != 0) {
            m_decodedStart = m_decodedEnd;
            m_decodedEnd = m_decodedStart + LONGLONG(bytes) / frameBytes;
            CopyDecoded(buffer, start, end);
        }
        m_decodedStart = m_decodedEnd = 0;
        m_running = false;
    }
    // With the media read to its end the converter is given up; a later request prepares a new one
    // and begins at its own start.
    if (!m_moreData) {
        EndConversion();
        ReleaseConverter();
    }
    return last == noErr;
}

void CQuickTimeAudioMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    if (!StartQuickTime(request))
        return;
    if (request->GetTarget().GetType() != MINE_REQUEST_AUDIO)
        return Deliver(request, E_FAIL, nullptr, none);
    const auto& target = static_cast<const CAudioRequestTarget&>(request->GetTarget());
    if (!OpenTarget(request, target))
        return;
    if (target.GetStream() != m_selectedStream && !SelectSoundTrack(target.GetStream()))
        return Deliver(request, E_FAIL, nullptr, none);
    const CAudioStreamInfo& info = target.GetStreamInfo();
    if (!m_converter && !PrepareConverter(info))
        return Deliver(request, E_FAIL, nullptr, none);

    const LONGLONG first = target.GetRange().GetLeft().GetSamples();
    const LONGLONG last = target.GetRange().GetRight().GetSamples();
    // The length is also kept to what a LONG holds, since the frame's valid range is given in one.
    if (first < 0 || last <= first || last - first > 0x7FFFFFFF)
        return Deliver(request, E_FAIL, nullptr, none);
    // The stream's samples, in the media's time.
    const LONGLONG start = first + m_mediaStart;
    const LONGLONG end = last + m_mediaStart;
    // A start shortly ahead is reached by decoding on, and CopyDecoded drops what lies between. A
    // start before the decoded stretch, or more than RestartDistance past the next read, begins a
    // new conversion.
    if (!m_running || start < m_decodedStart || start > LONGLONG(m_nextMediaTime) + RestartDistance) {
        EndConversion();
        BeginConversion(start);
    }
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    const AudioSampleDataType type = m_bytesPerSample == 2 ? AudioSample_Int16 : AudioSample_UInt8;
    if (!buffer->Create(DWORD(end - start), m_channels, type, AudioLayout_Interleaved, true))
        return Deliver(request, E_FAIL, nullptr, none);
    if (!Convert(*buffer, start, end))
        return Deliver(request, E_FAIL, nullptr, none);
    Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
    frame->SetBuffer(buffer.Get());
    frame->SetSampleRate(int(info.GetPCMFormat().GetSampleRate()));
    // The valid range counts from the frame's own beginning, while the logical range below places
    // it in the stream, without the media's start offset.
    frame->SetValidRange(Kernel::CInterval<LONG>(0, LONG(end - start)));
    frame->SetLogicalRange(target.GetRange());
    Deliver(request, S_OK, frame.Get(), none);
}

} // namespace QuarnAV
