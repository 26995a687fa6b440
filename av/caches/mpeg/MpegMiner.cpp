/*
 * Serves audio and video requests for MPEG files through a parser library bound at run time. A
 * request enters Serve, which checks the target's type, has Open bring the parser onto the right
 * file, sets up the stream when it differs from the last one, and then reads on or seeks. Open
 * resets m_stream to -1 whenever it reopens, and that is what makes Serve discard its read
 * positions and held frame. The video path also compares time codes with frame numbers and shares
 * the gaps it finds through the gap registry, so a later request inside a gap is answered without
 * decoding.
 */
#include "caches/mpeg/MpegMiner.h"

#include "caches/MpegCache.h"
#include "caches/mpeg/MpegGapRegistry.h"
#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/ReaderFrames.h"
#include "readers/mine/MineOptions.h"
#include "readers/mine/MineThread.h"
#include "readers/mine/requests/AudioRequestTarget.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/frames/AudioBuffer.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"

#include <mvp5mi.h>
#include <vnpath.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace QuarnAV {

namespace {

// The MPEG parser library, loaded once on first use.
struct ParserLibrary {
    // The pointers start null, so a library that fails to load, or lacks one ordinal, makes
    // IsLoaded false.
    MpegParserCreate create {};
    MpegParserFree free {};
    MpegParserOpen open {};
    MpegParserOpenIndexed openIndexed {};
    MpegParserClose close {};
    MpegParserReadAudio readAudio {};
    MpegParserSeekReadAudio seekReadAudio {};
    MpegParserSeekVideo seekVideo {};
    MpegParserNextPicture nextPicture {};

    // The function-local static is built once, even with several threads calling. A failed load is
    // kept as well: later calls see the same null pointers and do not try again.
    static const ParserLibrary& Get()
    {
        static const ParserLibrary library = [] {
            ParserLibrary l;
            if (HMODULE module = LoadLibraryW(MVP5MI_LIBRARY)) {
                // The entry points are looked up by ordinal, not by name; f's own type supplies
                // the function pointer type for the cast.
                auto get = [&](auto& f, int ordinal) {
                    f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(
                        reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
                };
                get(l.create, MVP5MI_CREATE);
                get(l.free, MVP5MI_FREE);
                get(l.open, MVP5MI_OPEN);
                get(l.openIndexed, MVP5MI_OPEN_INDEXED);
                get(l.close, MVP5MI_CLOSE);
                get(l.readAudio, MVP5MI_READ_AUDIO);
                get(l.seekReadAudio, MVP5MI_SEEK_READ_AUDIO);
                get(l.seekVideo, MVP5MI_SEEK_VIDEO);
                get(l.nextPicture, MVP5MI_NEXT_PICTURE);
            }
            return l;
        }();
        return library;
    }
    bool IsLoaded() const
    {
        return create && free && open && openIndexed && close && readAudio && seekReadAudio && seekVideo && nextPicture;
    }
};

CMiner* CreateMpegAudioMiner(CMineThread* owner, CBitmapAllocator*)
{
    return new CMpegAudioMiner(owner);
}

CMiner* CreateMpegVideoMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CMpegVideoMiner(owner, allocator);
}

// The comma expression exists for its side effects: initialising this constant registers both
// creators, and the value itself is just true.
const bool mpegMinersRegistered = (CMinerFactory::Register(MINE_REQUEST_AUDIO, Miner_Mpeg, &CreateMpegAudioMiner),
                                   CMinerFactory::Register(MINE_REQUEST_VIDEO, Miner_Mpeg, &CreateMpegVideoMiner), true);

// Used for sample numbers and frame numbers alike, so that audio and video ranges meet the gap
// registry on the same time scale.
CTPos AtRate(LONGLONG count, double rate)
{
    CTPos position;
    position.SetSamplesAtRate(count, rate);
    return position;
}

} // namespace

// Registration is what lets the cache reach OnIndexChanged; the destructor undoes it before the
// parser is closed.
CMpegMiner::CMpegMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMiner(owner, allocator)
{
    CMpegCache::Instance().Register(this);
}

CMpegMiner::~CMpegMiner()
{
    CMpegCache::Instance().Unregister(this);
    CloseParser();
}

bool CMpegMiner::IsLibraryLoaded()
{
    return ParserLibrary::Get().IsLoaded();
}

// Only raises an atomic flag. The parser is left alone here, and the next Open picks the flag up
// and decides whether to reopen.
void CMpegMiner::OnIndexChanged()
{
    m_indexChanged.exchange(1);
}

void CMpegMiner::OnExit()
{
    CloseParser();
    CMiner::OnExit();
}

// Can be called repeatedly, as OnExit and the destructor both do: the pointer is nulled after the
// parser is closed and then freed, and a null pointer ends the call early.
void CMpegMiner::CloseParser()
{
    if (!m_parser)
        return;
    const ParserLibrary& library = ParserLibrary::Get();
    library.close(m_parser);
    library.free(m_parser);
    m_parser = nullptr;
}

HRESULT CMpegMiner::Open(CMineRequest* request, const CMineRequestTarget& target, bool video)
{
    const ParserLibrary& library = ParserLibrary::Get();
    if (!library.IsLoaded())
        return E_FAIL;
    const std::wstring path = LPCWSTR(target.GetPath());
    const bool changed = path != m_openPath;
    // The exchange stands first so that the flag is cleared even when the path changed too. It
    // starts at 1, so the first Open also looks for an index.
    if (m_indexChanged.exchange(0) != 0 || changed) {
        CMineOptions options;
        if (GetOwner())
            GetOwner()->GetOptions(options);
        if (options.useMpegIndexCache) {
            // The cache starts with the first reader that wants an index.
            CMpegCache::Instance().InitialiseForUser();
            CString index;
            const bool launch = !request->HasActiveKey(ULONG(-1));
            m_indexPath = CMpegCache::Instance().GetIndex(path.c_str(), video, index, launch) ? index : CString();
        }
    }
    // The parser is kept if the file is the same and no index is waiting to be used. One opened
    // without an index is reopened as soon as m_indexPath is filled; one already opened with an
    // index stays.
    if (!changed && (m_openedWithIndex || m_indexPath.IsEmpty()) && m_parser)
        return S_OK;
    // The old state goes before anything can fail. With m_openPath empty, the next request counts
    // as a changed file and tries again, and m_stream at -1 forces Serve's stream setup on the new
    // parser.
    CloseParser();
    m_openedWithIndex = false;
    m_openPath.clear();
    m_stream = -1;
    m_parser = library.create(nullptr, nullptr);
    if (!m_parser)
        return E_FAIL;
    if (video) {
        m_parser->pixelFormat = 0x41524742;
        m_parser->videoSetting = 3;
    } else {
        m_parser->audioSettings[0] = m_parser->audioSettings[1] = 4;
    }
    // The file system's own names: no character of a path is lost on the way.
    const std::string name = VnToNativePath(path.c_str());
    if (!m_indexPath.IsEmpty()) {
        m_parser->noIndex = 0;
        // Points into the local string, so it must be nulled again after the call, before name
        // goes out of scope.
        m_parser->fileName = name.c_str();
        const std::string index = VnToNativePath(LPCWSTR(m_indexPath));
        const int result = library.openIndexed(m_parser, nullptr, index.c_str(), 1);
        m_parser->fileName = nullptr;
        // A result of 1 is the failure value here, as it is for open, seekVideo and nextPicture.
        if (result == 1) {
            CloseParser();
            return E_FAIL;
        }
        m_openedWithIndex = true;
    } else {
        m_parser->noIndex = 1;
        if (library.open(m_parser, name.c_str()) == 1) {
            CloseParser();
            return E_FAIL;
        }
    }
    // Returning before m_openPath is set means that the next request opens the file anew.
    if (video && target.HasFileChanged()) {
        CloseParser();
        SetSourceFailed();
        return OLE_E_NOTRUNNING;
    }
    // Set only after success, so a non-empty path means that the parser was opened on that file.
    m_openPath = path;
    return S_OK;
}

void CMpegAudioMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    const auto* target = dynamic_cast<const CAudioRequestTarget*>(&request->GetTarget());
    if (!target)
        return Deliver(request, E_FAIL, nullptr, none);
    const HRESULT opened = Open(request, *target, false);
    if (FAILED(opened))
        return Deliver(request, opened, nullptr, none);
    const ParserLibrary& library = ParserLibrary::Get();
    // Also true after every reopening. Without the reset of m_nextSample, a block could seem to
    // continue a read made on another stream or parser.
    if (target->GetStream() != m_stream) {
        m_parser->audioStreamChanged = 1;
        m_stream = target->GetStream();
        m_nextSample = -1;
    }
    const LONGLONG start = target->GetRange().GetLeft().GetSamples();
    const LONGLONG end = target->GetRange().GetRight().GetSamples();
    const CPCMFormat& pcm = target->GetStreamInfo().GetPCMFormat();
    const LONG rate = pcm.GetSampleRate(), channels = pcm.GetChannelCount();
    // The parser gives 16-bit samples in the stream's channels.
    if (start < 0 || start >= m_parser->sampleCount || end <= start || end - start > 0x7FFFFFFF || rate <= 0
        || channels != (m_parser->stereo ? 2 : 1) || pcm.GetBitsPerSample() != 16)
        return Deliver(request, E_FAIL, nullptr, none);
    const int count = int(end - start);
    Kernel::CPtr<CAudioBuffer> buffer(new CAudioBuffer);
    if (!buffer->Create(DWORD(count), int(channels), AudioSampleDataType(16), AudioLayout_Interleaved, true))
        return Deliver(request, E_FAIL, nullptr, none);
    auto* data = reinterpret_cast<short*>(buffer->GetInterleavedData(0));
    const CTRange range(AtRate(start, rate), AtRate(end, rate));
    int n;
    // Reading on needs the block to start exactly where the last one ended. After samples 0 to
    // 1024 were read in full, a block at 1024 reads on; had only 1000 arrived, m_nextSample would
    // be 1000 and the same block would seek. Near the end of a gap even a continuing block seeks.
    if (!CMpegGapRegistry::Instance().IsNearGapEnd(m_openPath.c_str(), range) && start == m_nextSample) {
        n = library.readAudio(m_parser, data, count);
    } else {
        if (GetOwner())
            GetOwner()->ReleaseTarget(*target);
        m_parser->seeking = 1;
        library.seekReadAudio(m_parser, nullptr, 0, 0);
        n = library.seekReadAudio(m_parser, data, start, count);
    }
    if (n < 0) {
        // After a failed read the parser's place is unknown, so the next block has to seek.
        m_nextSample = -1;
        return Deliver(request, E_FAIL, nullptr, none);
    }
    m_nextSample = start + n;
    Kernel::CPtr<CAudioFrame> frame(new CAudioFrame);
    frame->SetBuffer(buffer.Get());
    frame->SetSampleRate(int(rate));
    // Both ranges use n, the samples really read, not count, so a short read is delivered as a
    // shorter frame.
    frame->SetLogicalRange(CTRange(CTPos(start), CTPos(start + n)));
    frame->SetValidRange(Kernel::CInterval<LONG>(0, LONG(n)));
    Deliver(request, S_OK, frame.Get(), none);
}

CMpegVideoMiner::~CMpegVideoMiner()
{
    m_held.Reset();
}

// The held frame goes first, then the parser. Should a request follow, Open finds no parser and
// its reset of m_stream makes Serve start afresh.
void CMpegVideoMiner::OnExit()
{
    m_held.Reset();
    CMpegMiner::OnExit();
}

LONG CMpegVideoMiner::TimeCodeFrame(const MpegParserContext& parser, double rate)
{
    // The time is turned into whole frames by rounding, then the picture number is added. At 29.97
    // frames a second, 0:01:00 with picture 5 gives 60 * 29.97 = 1798.2, so 1798 + 5 = 1803.
    const double seconds = parser.timeCodeHours * 3600.0 + parser.timeCodeMinutes * 60.0 + parser.timeCodeSeconds;
    return LONG(parser.timeCodePictures + std::nearbyint(rate * seconds));
}

void CMpegVideoMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    const auto* target = dynamic_cast<const CVideoRequestTarget*>(&request->GetTarget());
    if (!target)
        return Deliver(request, E_FAIL, nullptr, none);
    const HRESULT opened = Open(request, *target, true);
    if (FAILED(opened))
        return Deliver(request, opened, nullptr, none);
    const ParserLibrary& library = ParserLibrary::Get();
    if (target->GetStream() != m_stream) {
        m_parser->videoStreamChanged = 1;
        m_stream = target->GetStream();
        m_held.Reset();
        m_lastFrame = -1;
        m_nextFrame = -1;
        // Frame 0 is visited first because its time code is the base from which Decode measures
        // all later ones. The parser then stands after frame 0, hence m_nextFrame = 1.
        if (library.seekVideo(m_parser, 0) == 1)
            return Deliver(request, E_FAIL, nullptr, none);
        m_firstTimeCode = TimeCodeFrame(*m_parser, target->GetStreamInfo().GetFrameRate());
        m_nextFrame = 1;
    }
    const LONG f = target->GetFrame();
    if (f < 0 || f >= m_parser->frameCount)
        return Deliver(request, E_FAIL, nullptr, none);
    // A repeated request for the same frame is answered from m_held without touching the parser.
    // When Decode fails, m_held and m_lastFrame both keep their earlier, matching values.
    if (f != m_lastFrame) {
        Kernel::CPtr<CVideoFrame> frame = Decode(*target, f);
        if (!frame)
            return Deliver(request, E_FAIL, nullptr, none);
        m_held = frame;
        m_lastFrame = f;
    }
    Deliver(request, S_OK, m_held.Get(), none);
}

// With copyPicture false the bitmap gets no pixels from the parser; Decode uses this when it must
// hold a frame but has none. Returns null when the parser has no size, the picture is missing or
// the bitmap can't be made.
Kernel::CPtr<CVideoFrame> CMpegVideoMiner::MakeFrame(const CVideoStreamInfo& info, bool copyPicture)
{
    const LONG width = m_parser->width, height = m_parser->height;
    if (width <= 0 || height <= 0 || (copyPicture && !m_parser->picture))
        return {};
    const CBitmapAllocator global;
    const CBitmapAllocator& maker = GetAllocator() ? *GetAllocator() : global;
    CBitmapPtr bitmap;
    if (!maker.CreateForcedBitmap(bitmap, width, height, PixelFormat(4), true, OriginType(-1)))
        return {};
    if (copyPicture) {
        // Only the picture's own rows, however large the bitmap was made.
        const LONG rows = std::min<LONG>(height, bitmap->Height());
        // Four bytes a pixel. The source rows are packed at the parser's width, so at 720 pixels
        // row 2 starts at byte 5760, while GetBits finds the bitmap's own row.
        const size_t bytes = size_t(std::min<LONG>(width, bitmap->Width())) * 4;
        for (LONG y = 0; y < rows; ++y)
            std::memcpy(bitmap->GetBits(CPoint(0, y)), m_parser->picture + size_t(y) * size_t(width) * 4, bytes);
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(info.GetInterlacingType()));
    return frame;
}

// Chooses between holding, reading on and seeking. m_nextFrame is the frame the next picture
// should be, or -1 when that is unknown and only a seek will do.
Kernel::CPtr<CVideoFrame> CMpegVideoMiner::Decode(const CVideoRequestTarget& target, LONG f)
{
    const ParserLibrary& library = ParserLibrary::Get();
    const CVideoStreamInfo& info = target.GetStreamInfo();
    const double rate = info.GetFrameRate();
    if (m_parser->width <= 0 || m_parser->height <= 0)
        return {};
    const CTPos p = AtRate(f, rate);
    bool inside = false;
    const bool gapEnd = CMpegGapRegistry::Instance().IsGapEnd(m_openPath.c_str(), p, inside);
    enum { Seek, Decoded, Hold } outcome = Seek;
    // Inside a gap there is nothing to decode, so the last frame is held. At its end the parser
    // must seek, even if f would otherwise be near enough to read on.
    if (!gapEnd && inside) {
        outcome = Hold;
    } else if (!gapEnd && f >= m_nextFrame && m_nextFrame >= 0) {
        // With m_nextFrame at 10, frame 14 is read on to and frame 15 leaves the loop at once for
        // a seek. For frame 12, the pictures for 10 and 11 are passed over and the third is used,
        // leaving m_nextFrame at 13.
        while (f < m_nextFrame + 5) {
            if (library.nextPicture(m_parser) == 1) {
                m_nextFrame = -1;
                return {};
            }
            const LONG t = TimeCodeFrame(*m_parser, rate);
            // A time code already beyond the wanted frame means that the codes jumped and f has no
            // picture of its own.
            if (t - m_firstTimeCode > f + m_parser->frameOffset) {
                CMpegGapRegistry::Instance().AddGap(
                    m_openPath.c_str(), CTRange(p, AtRate(t - m_firstTimeCode + m_parser->frameOffset, rate)));
                // The parser now stands past the jump, so its place no longer matches a count of
                // frames.
                m_nextFrame = -1;
                outcome = Hold;
                break;
            }
            if (m_nextFrame == f) {
                m_nextFrame = f + 1;
                outcome = Decoded;
                break;
            }
            ++m_nextFrame;
            if (f < m_nextFrame)
                break;
        }
    }
    if (outcome == Seek) {
        m_parser->seeking = 1;
        // A failed seek gets one more try; only two failures in a row give up.
        if (library.seekVideo(m_parser, f) == 1 && library.seekVideo(m_parser, f) == 1) {
            m_nextFrame = -1;
            return {};
        }
        m_nextFrame = f + 1;
        outcome = Decoded;
    }
    if (outcome == Hold && m_held)
        return m_held;
    return MakeFrame(info, outcome == Decoded);
}

} // namespace QuarnAV
