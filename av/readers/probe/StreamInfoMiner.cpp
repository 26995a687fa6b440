/*
 * Finds out which streams a media file has and in which formats they can be read, and delivers
 * that description as the answer to a formats request. Serve picks a list of probes from the file
 * extension and runs them in turn until one succeeds. A probe that returns true has already
 * delivered its result; one that returns false has delivered nothing, so the next may try. The
 * probes share the helpers for the result header, DV frames and media types, and the MPEG probe
 * borrows the media detector's stream description for sound its parser does not decode. COM is
 * entered at the first request and left in OnExit.
 */
#include "readers/probe/StreamInfoMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/avi/AviFile.h"
#include "readers/dshow/MineMediaDet.h"
#include "readers/dv/DVUtils.h"
#include "engine/module/MediaSwitches.h"
#include "readers/image/ImageMiner.h"
#include "readers/jpeg/JPEGMiner.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/MineThread.h"
#include "readers/pnglist/PngListMiner.h"
#include "readers/quicktime/QuickTimeStreams.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/DIBFormat.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/PCMFormat.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <Common/FileName.h>

#include <dshow.h>
#include <mmreg.h>
#include <atlbase.h>
#include <mvp5mi.h>
#include <wmsdk.h>
#include <objbase.h>
#include <vnpath.h>
#include <windows.h>

#include <cmath>
#include <cwctype>
#include <map>

namespace QuarnAV {

namespace {

// The allocator is ignored because this miner delivers descriptions and makes no bitmaps.
CMiner* CreateStreamInfoMiner(CMineThread* owner, CBitmapAllocator*)
{
    return new CStreamInfoMiner(owner);
}

// Runs during static initialisation. AnyType registers the creator for formats requests without
// tying it to one miner type.
const bool streamInfoMinerRegistered =
    (CMinerFactory::Register(MINE_REQUEST_FORMATS, CMinerFactory::AnyType, &CreateStreamInfoMiner), true);

constexpr DWORD FourCC(char a, char b, char c, char d)
{
    // Each character goes through BYTE first, so a negative char cannot spread its sign into the
    // higher bytes. The first character lands in the lowest byte: 'dvsd' becomes 0x64737664, the
    // value ReadDWord gives for the same four bytes in a file.
    return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

constexpr DWORD DVHandler = FourCC('d', 'v', 's', 'd');
constexpr LONG AviVideo = 2;
constexpr LONG AviAudio = 1;
constexpr LONG AviDVType1 = 3;

// Lower case lets the comparisons in GetProbeOrder and ProbePngList ignore how the extension is
// written.
CString LowerExtension(LPCTSTR path)
{
    CString extension = QCFileName::GetExt(path);
    extension.MakeLower();
    return extension;
}

// The result's header: the path and the file's modification time.
bool StartResult(CMediaFileStreamsInfo& info, LPCTSTR path)
{
    info.SetFilePath(path);
    FILETIME created {}, accessed {}, written {};
    // Without a modification time the result could not later be compared with the file, so callers
    // give up on false.
    if (!QCFileName::GetFileTime(path, &created, &accessed, &written))
        return false;
    info.SetModifiedTime(written);
    return true;
}

// Assembles the value byte by byte, low byte first, so p needs no alignment. The bytes 44 AC 00 00
// (hex) give 44100. The caller must make sure that four bytes are there.
DWORD ReadDWord(const BYTE* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

WORD ReadWord(const BYTE* p)
{
    return WORD(p[0] | p[1] << 8);
}

// What a DV stream's first frame says of the stream.
struct DVFacts {
    // Selects 576 lines instead of 480 in AddDVVideo.
    bool is625 { false };
    // Makes AddDVVideo offer its fixed pair of formats and ignore the reading choice.
    bool compatibility { false };
    // Square pixels and the field order below stand when the frame itself gives no usable value.
    double pixelAspect { 1.0 };
    InterlaceType interlacing { Interlace_Field1First };
    bool hasAudio { false };
    CPCMFormat audio;
    // May have a fraction, since a frame rate need not divide the sample rate evenly; it is
    // rounded only after multiplying by the frame count.
    double samplesPerFrame { 0 };
};

// Reads frame 0 of the stream and takes the facts from its content. False means that the frame
// could not be read or is not of a known DV size; a frame without sound is still a success, with
// hasAudio left false.
bool ReadDVFacts(CAviFile& file, LONG stream, DVFacts& facts)
{
    DWORD size = 0;
    if (!file.GetFrameSize(stream, 0, size))
        return false;
    // The byte size of the frame alone tells the 50 Hz system from the 60 Hz one.
    if (size == DVUtils::FrameBytes50Hz) {
        facts.is625 = true;
    } else if (size == DVUtils::FrameBytes60Hz) {
        OSVERSIONINFOW version {};
        // The structure must carry its own size before the call, or GetVersionExW fails. A failed
        // call counts as a system that is not NT-based.
        version.dwOSVersionInfoSize = sizeof version;
        facts.compatibility = !GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT;
    } else {
        return false;
    }
    std::vector<BYTE> frame(size);
    if (!file.ReadFrame(stream, 0, frame.data(), size))
        return false;
    // Zero or a negative ratio means no answer, and the default stays.
    const double aspect = DVUtils::FrameGetPixelAspect(frame.data(), size);
    if (aspect > 0)
        facts.pixelAspect = aspect;
    // A negative code means no answer; other codes are cast straight to InterlaceType, so the two
    // numberings must agree.
    const int interlace = DVUtils::FrameGetInterlaceCode(frame.data(), size);
    if (interlace >= 0)
        facts.interlacing = InterlaceType(interlace);
    // Starting values for the calls below. Callers look at the format only when hasAudio is set.
    facts.audio.SetSampleRate(44100);
    facts.audio.SetBitsPerSample(16);
    facts.audio.SetChannelCount(2);
    facts.hasAudio = DVUtils::FrameGetAudioFormat(frame.data(), size, facts.audio, facts.samplesPerFrame);
    if (!facts.hasAudio) {
        // The stream's format block says it when the frame does not.
        const CAviStream* s = file.GetStream(stream);
        DVINFO record {};
        // The samples per frame come from the same record as the format, so that the two belong
        // together.
        if (s && DVUtils::CopyFormatRecord(record, s->GetFormat(), s->GetFormatSize())
            && DVUtils::RecordGetAudioFormat(record, facts.audio)) {
            facts.samplesPerFrame = DVUtils::RecordGetSamplesPerFrame(record);
            facts.hasAudio = true;
        }
    }
    return true;
}

// The video formats of a DV stream by the DV reading choice.
void AddDVVideo(CVideoStreamInfoArray& formats, const DVFacts& facts, int choice, LONG frames, double rate,
                const FILETIME& modified)
{
    // With 625 lines the full size is 720 by 576 and the half size 360 by 288; otherwise they are
    // 720 by 480 and 360 by 240.
    const LONG height = facts.is625 ? 576 : 480;
    // Formats added for one stream differ only in miner type, size, pixel format and interlacing;
    // frame count, rate, file time and pixel ratio are shared.
    auto add = [&](MinerType type, LONG w, LONG h, LONG pixelFormat, InterlaceType interlacing) {
        CVideoStreamInfo video;
        video.SetSampleCount(frames);
        video.SetMinerType(type);
        video.SetModifiedTime(modified);
        video.SetFrameRate(rate);
        video.SetInterlacingType(interlacing);
        // Size and ratio given here are starting values; both are replaced before the format is
        // stored.
        CDIBFormat format(CSize(320, 240));
        format.SetPixelAspectRatio(1.0);
        format.SetPixelFormat(Kernel::PixelFormat(pixelFormat));
        format.SetFrameSize(CSize(w, h));
        format.SetPixelAspectRatio(facts.pixelAspect);
        video.SetDIBFormat(format);
        formats.AddFormat(&video);
    };
    // Compatibility is asked before the choice and overrides it. A choice other than 2 or 3 adds
    // no format when compatibility is off.
    if (facts.compatibility) {
        add(MinerType(1), 720, height, 4, facts.interlacing);
        // Half the height is offered as progressive, whatever the field order of the full picture.
        add(MinerType(1), 360, height / 2, 4, Interlace_Progressive);
    } else if (choice == 2) {
        add(Miner_IntelDV, 720, height, 1, facts.interlacing);
    } else if (choice == 3) {
        add(Miner_DV, 720, height, 4, facts.interlacing);
        add(Miner_DV, 360, height / 2, 4, Interlace_Progressive);
        add(Miner_DV, 720, height, 8, facts.interlacing);
    }
}

// The rate is a fraction in the stream header: 30000 over 1001 gives about 29.97. A zero scale
// gives 0.0 instead of a division by zero.
double StreamRate(const CAviStream& stream)
{
    const DWORD scale = stream.GetScale();
    return scale ? double(stream.GetRate()) / double(scale) : 0.0;
}

} // namespace

CStreamInfoMiner::CStreamInfoMiner(CMineThread* owner) : CMiner(owner) {}

// The order matters, because Serve stops at the first probe that succeeds: the specialised ones
// stand before the media detector, which takes what they refuse.
std::vector<CStreamInfoMiner::ProbeKind> CStreamInfoMiner::GetProbeOrder(LPCTSTR path)
{
    const CString e = LowerExtension(path);
    // An AVI without DV is turned down by the first probe and so reaches the detector.
    if (e == _T("avi"))
        return { Probe_AviDV, Probe_MediaDetector };
    if (e == _T("mpeg") || e == _T("mpg") || e == _T("vob"))
        return { Probe_Mpeg, Probe_MediaDetector };
    // The extension does not tell an MPEG stream from a still picture, so both are tried.
    if (e == _T("img"))
        return { Probe_Mpeg, Probe_Image, Probe_MediaDetector };
    if (e == _T("wmv") || e == _T("wma") || e == _T("asf") || e == _T("mp3"))
        return { Probe_WindowsMedia, Probe_MediaDetector };
    if (e == _T("wav"))
        return { Probe_MediaDetector };
    if (e == _T("stv"))
        return { Probe_PngList, Probe_MediaDetector };
    // No other probe follows: if QuickTime cannot describe the file, the request fails.
    if (e == _T("mov"))
        return { Probe_QuickTime };
    if (e == _T("jpg") || e == _T("jpeg"))
        return { Probe_Jpeg, Probe_Image };
    // For an unknown or absent extension. The MPEG, QuickTime and JPEG probes are not tried here,
    // so their files need a known extension.
    return { Probe_AviDV, Probe_WindowsMedia, Probe_Image, Probe_PngList, Probe_MediaDetector };
}

// Answers a request exactly once: either the probe that returned true has delivered, or the
// failure at the end is sent. A new probe must keep to this, or the request is answered twice or
// not at all.
void CStreamInfoMiner::Serve(CMineRequest* request)
{
    // COM is entered per thread, so this is done here, on the thread that serves, and not in the
    // constructor. The flag keeps later requests from entering again, as OnExit leaves only once.
    if (!m_comInitialised) {
        CoInitialize(nullptr);
        m_comInitialised = true;
    }
    for (ProbeKind kind : GetProbeOrder(request->GetTarget().GetPath())) {
        if (RunProbe(kind, request))
            return;
    }
    Deliver(request, E_FAIL, nullptr, CTRange());
}

void CStreamInfoMiner::OnExit()
{
    // A miner that never served a request has not entered COM and must not leave it.
    if (m_comInitialised) {
        CoUninitialize();
        m_comInitialised = false;
    }
    CMiner::OnExit();
}

bool CStreamInfoMiner::RunProbe(ProbeKind kind, CMineRequest* request)
{
    switch (kind) {
    // The file is opened here and passed on, so that it is closed in one place whether the probe
    // succeeds or not.
    case Probe_AviDV: {
        CAviFile file;
        if (!file.Open(request->GetTarget().GetPath()))
            return false;
        const bool done = ProbeAviDV(request, file);
        file.Close();
        return done;
    }
    case Probe_Image:
        return ProbeImage(request);
    case Probe_PngList:
        return ProbePngList(request);
    case Probe_Jpeg:
        return ProbeJpeg(request);
    case Probe_QuickTime:
        return ProbeQuickTime(request);
    case Probe_MediaDetector:
        return ProbeMediaDetector(request);
    case Probe_Mpeg:
        return ProbeMpeg(request);
    case Probe_WindowsMedia:
        return ProbeWindowsMedia(request);
    default:
        return false;
    }
}

// Describes AVI files that hold DV, either as one interleaved stream or as separate video and
// audio streams. Files without DV video are refused and left to the next probe.
bool CStreamInfoMiner::ProbeAviDV(CMineRequest* request, CAviFile& file)
{
    // Without an owner the options keep the values they are constructed with.
    CMineOptions options;
    if (GetOwner())
        GetOwner()->GetOptions(options);
    const int choice = options.aviProbeMode;
    // Choice 1 turns this probe off, and the AVI goes to the media detector.
    if (choice == 1)
        return false;
    LPCTSTR path = request->GetTarget().GetPath();
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    // The check for no streams also protects the read of stream 0 below.
    if (!StartResult(*info, path) || file.GetStreamCount() == 0)
        return false;
    const FILETIME modified = info->GetModifiedTime();
    // Capped so that the unsigned count stays positive as a LONG.
    const LONG claimedFrames = LONG(std::min<DWORD>(file.GetTotalFrames(), 0x7FFFFFFF));
    // A header may claim any count: the stream's index bounds it.
    auto framesOf = [&](LONG stream) {
        LONG frames = 0;
        ULONGLONG bytes = 0;
        // If the header claims 5000 frames and the index holds 1200, the answer is 1200. When the
        // index cannot be read the claimed count stands.
        return file.GetIndexedFrames(stream, frames, bytes) ? std::min(claimedFrames, frames) : claimedFrames;
    };

    const CAviStream* first = file.GetStream(0);
    if (file.GetStreamCount() == 1 && first->GetStreamType() == AviDVType1 && first->GetHandler() == DVHandler) {
        // Interleaved DV: the picture and its sound in one stream.
        DVFacts facts;
        if (!ReadDVFacts(file, 0, facts))
            return false;
        // One stream in the file becomes two in the description: the picture as 0 and its sound,
        // if there is some, as 1.
        info->SetFileStreamCount(facts.hasAudio ? 2 : 1);
        CVideoStreamInfoArray video;
        const LONG totalFrames = framesOf(0);
        AddDVVideo(video, facts, choice, totalFrames, StreamRate(*first), modified);
        info->SetStream(0, &video);
        if (facts.hasAudio) {
            CAudioStreamInfo audio;
            audio.SetMinerType(Miner_DVAudio);
            audio.SetModifiedTime(modified);
            audio.SetPCMFormat(facts.audio);
            // Multiplying before rounding keeps the fraction: 100 frames of 1601.6 samples give
            // 160160, while a count rounded first to 1602 would give 160200.
            audio.SetSampleCount(LONG(std::llround(double(totalFrames) * facts.samplesPerFrame)));
            CAudioStreamInfoArray audios;
            audios.AddFormat(&audio);
            info->SetStream(1, &audios);
        }
        Deliver(request, S_OK, info.Get(), CTRange());
        return true;
    }

    // Descriptions keep the stream numbers of the file, so a stream that is skipped below leaves
    // its number without formats.
    info->SetFileStreamCount(file.GetStreamCount());
    bool foundDV = false;
    for (LONG i = 0; i < file.GetStreamCount(); ++i) {
        const CAviStream* stream = file.GetStream(i);
        const BYTE* format = stream->GetFormat();
        const DWORD formatSize = stream->GetFormatSize();
        if (stream->GetStreamType() == AviVideo) {
            // BITMAPINFOHEADER: its compression at byte 16.
            const bool dv = stream->GetHandler() == DVHandler || (formatSize >= 20 && ReadDWord(format + 16) == DVHandler);
            if (!dv)
                continue;
            DVFacts facts;
            // One DV stream that cannot be read refuses the whole file, even if an earlier one was
            // already described.
            if (!ReadDVFacts(file, i, facts))
                return false;
            CVideoStreamInfoArray video;
            AddDVVideo(video, facts, choice, framesOf(i), StreamRate(*stream), modified);
            info->SetStream(i, &video);
            foundDV = true;
        } else if (stream->GetStreamType() == AviAudio) {
            CAudioStreamInfoArray audios;
            // WAVEFORMATEX: tag, channels, rate, bytes a second, block, bits.
            if (formatSize >= 16 && ReadWord(format) == 1) {
                CPCMFormat pcm;
                pcm.SetChannelCount(ReadWord(format + 2));
                pcm.SetSampleRate(LONG(ReadDWord(format + 4)));
                pcm.SetBitsPerSample(ReadWord(format + 14));
                CAudioStreamInfo audio;
                audio.SetMinerType(Miner_Avi);
                audio.SetModifiedTime(modified);
                audio.SetPCMFormat(pcm);
                // The stream header's length comes first, capped to fit a LONG.
                LONGLONG length = std::min<DWORD>(stream->GetLength(), 0x7FFFFFFF);
                LONG chunks = 0;
                ULONGLONG bytes = 0;
                const WORD align = ReadWord(format + 12);
                // The indexed bytes bound the length: 400000 bytes in blocks of 4 are 100000
                // samples, even if the header says 120000. A zero block size skips this step, as
                // it would divide by zero.
                if (align && file.GetIndexedFrames(i, chunks, bytes))
                    length = std::min<LONGLONG>(length, LONGLONG(bytes / align));
                audio.SetSampleCount(LONG(length));
                audios.AddFormat(&audio);
            }
            info->SetStream(i, &audios);
        }
    }
    // The sound collected so far is dropped with info, and the next probe describes the file from
    // the start.
    if (!foundDV)
        return false;
    Deliver(request, S_OK, info.Get(), CTRange());
    return true;
}

// The image reader's own test decides whether the file is an image; a result is built only after
// that. The image becomes stream 0 with a single format.
bool CStreamInfoMiner::ProbeImage(CMineRequest* request)
{
    LPCTSTR path = request->GetTarget().GetPath();
    CVideoStreamInfo video;
    if (!CImageMiner::GetImageFileFormat(path, video))
        return false;
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    if (!StartResult(*info, path))
        return false;
    info->SetFileStreamCount(1);
    CVideoStreamInfoArray formats;
    formats.AddFormat(&video);
    info->SetStream(0, &formats);
    Deliver(request, S_OK, info.Get(), CTRange());
    return true;
}

bool CStreamInfoMiner::ProbePngList(CMineRequest* request)
{
    LPCTSTR path = request->GetTarget().GetPath();
    CVideoStreamInfo video;
    // The extension is tested here as well because the default order also runs this probe; another
    // extension is refused before the file is opened.
    if (LowerExtension(path) != _T("stv") || !CPngListMiner::GetListFileFormat(path, video))
        return false;
    // The description carries the list's time; the result's is not cached here.
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    info->SetFilePath(path);
    info->SetFileStreamCount(1);
    CVideoStreamInfoArray formats;
    formats.AddFormat(&video);
    info->SetStream(0, &formats);
    Deliver(request, S_OK, info.Get(), CTRange());
    return true;
}

// Success is judged by whether info was filled, not by a status.
bool CStreamInfoMiner::ProbeJpeg(CMineRequest* request)
{
    Kernel::CPtr<CMediaFileStreamsInfo> info;
    {
        // A temporary miner without a thread does the describing. It is gone before the result is
        // delivered, which lives on in info outside this scope.
        CJPEGMiner describer;
        describer.GetFileFormat(request->GetTarget().GetPath(), info);
    }
    if (!info)
        return false;
    Deliver(request, S_OK, info.Get(), CTRange());
    return true;
}

// GetQuickTimeStreams fills the whole result, so StartResult is not called here.
bool CStreamInfoMiner::ProbeQuickTime(CMineRequest* request)
{
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    if (!GetQuickTimeStreams(request->GetTarget().GetPath(), *info))
        return false;
    Deliver(request, S_OK, info.Get(), CTRange());
    return true;
}

// Turns the aspect code of an MPEG sequence into the width of a pixel relative to its height.
// MPEG-1 codes name a pixel ratio directly; MPEG-2 codes name the shape of the picture, so its
// size is needed too.
double CStreamInfoMiner::MpegPixelAspect(bool mpeg2, int code, int width, int height)
{
    if (!mpeg2) {
        // These codes get fixed ratios in place of their table entries; the others fall through to
        // the table.
        switch (code) {
        case 1: return 1.0;
        case 2:
        case 3: return 1.4567901234567902;
        case 5:
        case 6: return 1.2121212121212122;
        case 8: return 1.0925925925925926;
        case 12: return 0.9090909090909091;
        default: break;
        }
        static const double table[16] = { 0.0,    1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                           0.9375, 0.9815, 1.0255, 1.0695, 1.125,  1.1575, 1.2015, 0.0 };
        // Codes 0 and 15, and codes outside the table, give 0.0.
        return code >= 0 && code < 16 ? table[code] : 0.0;
    }
    if (code == 1)
        return 1.0;
    // Guards the divisions by the width below.
    if (width <= 0)
        return 1.0;
    const double h = height, w = width;
    // Code 3 is the wide picture and other codes are treated as 4:3. At 720 by 480 this gives 480
    // * 1.81818 / 720 = 1.2121 for code 3 and 0.9091 otherwise, the same as the fixed MPEG-1
    // values.
    if (height == 480 || height == 240)
        return code == 3 ? h * 1.8181818181818183 / w : h * 1.3636363636363635 / w;
    // At 720 by 576 the results are 1.4568 for code 3 and 1.0926 otherwise.
    if (height == 576 || height == 288)
        return code == 3 ? h * 1.8209876543209877 / w : h * 1.3657407407407407 / w;
    // Other heights use the plain picture shape: 1920 by 1080 with code 3 gives 16 / 9 * 1080 /
    // 1920 = 1.0.
    return (code == 3 ? 16.0 / 9.0 : 4.0 / 3.0) * h / w;
}

namespace {

// The MPEG parser library, loaded once on first use.
struct MpegParserLibrary {
    MpegParserCreate create { nullptr };
    MpegParserFree free { nullptr };
    MpegParserOpen open { nullptr };
    MpegParserClose close { nullptr };

    static const MpegParserLibrary& Get()
    {
        // A local static is initialised once even when several threads arrive together. A failed
        // load is remembered as well and not tried again. The module is not unloaded, so the
        // pointers stay valid.
        static const MpegParserLibrary library = [] {
            MpegParserLibrary l;
            if (HMODULE module = LoadLibraryW(MVP5MI_LIBRARY)) {
                // MAKEINTRESOURCEA asks for the function by ordinal, not by name, so the ordinals
                // must match the library in use.
                l.create = reinterpret_cast<MpegParserCreate>(
                    reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(MVP5MI_CREATE))));
                l.free = reinterpret_cast<MpegParserFree>(
                    reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(MVP5MI_FREE))));
                l.open = reinterpret_cast<MpegParserOpen>(
                    reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(MVP5MI_OPEN))));
                l.close = reinterpret_cast<MpegParserClose>(
                    reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(MVP5MI_CLOSE))));
            }
            return l;
        }();
        return library;
    }
    // All four must be present, because a context that can be made but not closed or freed would
    // be of no use.
    bool IsLoaded() const { return create && free && open && close; }
};

} // namespace

// Describes an MPEG file from what the parser library reports. The context belongs to this method
// and must be given back on each way out after it is created.
bool CStreamInfoMiner::ProbeMpeg(CMineRequest* request)
{
    CMineOptions options;
    if (GetOwner())
        GetOwner()->GetOptions(options);
    // Mode 1 turns the parser off, and the request passes to the next probe in the order.
    if (options.mpegProbeMode == 1)
        return false;
    const MpegParserLibrary& library = MpegParserLibrary::Get();
    if (!library.IsLoaded())
        return false;
    MpegParserContext* context = library.create(nullptr, nullptr);
    if (!context)
        return false;
    context->parseMode = 3;
    context->countFrames = 1;
    LPCTSTR path = request->GetTarget().GetPath();
    // The file system's own name: no character of the path is lost on the way.
    if (library.open(context, VnToNativePath(path).c_str()) == 1) {
        library.free(context);
        return false;
    }
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    if (!StartResult(*info, path)) {
        library.close(context);
        library.free(context);
        return false;
    }
    const FILETIME modified = info->GetModifiedTime();
    info->SetFileStreamCount((context->hasVideo ? 1 : 0) + (context->hasAudio ? 1 : 0));
    // Numbers the streams without gaps: with both kinds present video is 0 and audio 1, while in a
    // file with sound alone the audio is 0.
    int next = 0;
    if (context->hasVideo) {
        CVideoStreamInfo video;
        video.SetSampleCount(LONG(std::min<long long>(context->frameCount, 0x7FFFFFFF)));
        video.SetMinerType(Miner_Mpeg);
        video.SetModifiedTime(modified);
        video.SetFrameRate(context->frameRate);
        // The field order counts only when the picture is not progressive.
        video.SetInterlacingType(context->progressive      ? Interlace_Progressive
                                 : context->topFieldFirst ? Interlace_Field0First
                                                          : Interlace_Field1First);
        CDIBFormat format(CSize(320, 240));
        format.SetPixelAspectRatio(1.0);
        format.SetPixelFormat(Kernel::PixelFormat(4));
        format.SetFrameSize(CSize(context->width, context->height));
        format.SetPixelAspectRatio(MpegPixelAspect(context->isMpeg2, context->aspectCode, context->width, context->height));
        video.SetDIBFormat(format);
        CVideoStreamInfoArray formats;
        formats.AddFormat(&video);
        info->SetStream(next++, &formats);
    }
    if (context->hasAudio) {
        CPCMFormat pcm;
        pcm.SetSampleRate(context->sampleRate);
        pcm.SetBitsPerSample(context->bitsPerSample);
        pcm.SetChannelCount(context->stereo ? 2 : 1);
        CAudioStreamInfo audio;
        audio.SetMinerType(Miner_Mpeg);
        audio.SetModifiedTime(modified);
        audio.SetPCMFormat(pcm);
        audio.SetSampleCount(LONG(std::min<long long>(context->sampleCount, 0x7FFFFFFF)));
        CAudioStreamInfoArray formats;
        formats.AddFormat(&audio);
        info->SetStream(next++, &formats);
    }
    // Read before the context is freed, since the flags are needed after it is gone.
    const bool undecodedAudio = context->hasAC3 || context->hasLPCM || context->hasOtherAudio;
    library.close(context);
    library.free(context);

    if (undecodedAudio) {
        // The audio the parser does not decode, through the reading graphs.
        CMineMediaDet detector;
        LONG count = 0;
        // A failure here loses only the extra sound: what the parser found is still delivered.
        if (SUCCEEDED(detector.Open(path)) && SUCCEEDED(detector.GetOutputStreamCount(&count))) {
            // The count is only ever raised. With a picture and AC3 sound the parser gives one
            // stream; if the detector counts two, the number becomes 2, stream 0 is kept and
            // stream 1 is filled in.
            if (count > info->GetFileStreamCount())
                info->SetFileStreamCount(count);
            for (LONG i = 0; i < count; ++i) {
                const CMediaStreamInfoArray* held = info->GetStream(int(i));
                // Streams the parser has described are left alone. The last argument keeps the
                // detector from adding video.
                if (!held || held->GetFormatCount() == 0)
                    DescribeDetectorStream(detector, i, *info, true);
            }
        }
    }
    Deliver(request, S_OK, info.Get(), CTRange());
    return true;
}

// Takes the times of successive samples in units of 100 ns and returns frames a second, rounded to
// the nearest half, or 0.0 when no rate can be told.
double CStreamInfoMiner::EstimateFrameRate(const std::vector<LONGLONG>& sampleTimes)
{
    // Sorted by difference, which the running count below depends on.
    std::map<LONGLONG, LONGLONG> differences;
    for (size_t i = 1; i < sampleTimes.size(); ++i)
        ++differences[sampleTimes[i] - sampleTimes[i - 1]];
    // The difference at which half the intervals are counted is the reference.
    LONGLONG reference = 0, running = 0;
    for (const auto& [difference, count] : differences) {
        running += count;
        // 15 is half of the 30 intervals between the 31 samples that ProbeWindowsMedia reads. With
        // fewer than 15 intervals the reference stays 0 and the result is 0.0.
        if (running >= 15) {
            reference = difference;
            break;
        }
    }
    LONGLONG weighted = 0, counted = 0;
    for (const auto& [difference, count] : differences) {
        // Only intervals from half to one and a half times the reference enter the average. With
        // 333667 the range is 166833 to 500500, so a gap of 667334 left by a missing frame does
        // not pull the rate down.
        if (difference < reference / 2 || difference > reference + reference / 2)
            continue;
        weighted += difference * count;
        counted += count;
    }
    // Two samples with equal times can make the average 0, which must not become a divisor.
    if (counted <= 0 || weighted / counted == 0)
        return 0.0;
    // Works in half frames a second. An average of 333667 gives x = 59.94, a = 60 and b = 61; the
    // whole-number half of their sum is 60, so the rate is 30.0. An average of 800000 gives 12.5.
    const double x = 20000000.0 / double(weighted / counted);
    const LONGLONG a = LONGLONG(std::floor(x + 0.5));
    const LONGLONG b = LONGLONG(std::floor(x + 1.0 + 0.5));
    return double((a + b) / 2) * 0.5;
}

namespace {

// A media type read whole from media properties.
bool ReadMediaType(IWMMediaProps* props, std::vector<BYTE>& storage, WM_MEDIA_TYPE*& type)
{
    DWORD size = 0;
    if (FAILED(props->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE))
        return false;
    storage.assign(size, 0);
    type = reinterpret_cast<WM_MEDIA_TYPE*>(storage.data());
    if (FAILED(props->GetMediaType(type, &size)))
        return false;
    // A format block must lie in what was handed out.
    return type->cbFormat == 0
           || (type->pbFormat >= storage.data() + sizeof(WM_MEDIA_TYPE)
               && type->pbFormat + type->cbFormat <= storage.data() + storage.size());
}

} // namespace

bool CStreamInfoMiner::ProbeWindowsMedia(CMineRequest* request)
{
    // IWMSyncReader work is done only for formats requests.
    if (request->GetTarget().GetType() != MINE_REQUEST_FORMATS)
        return false;
    LPCTSTR path = request->GetTarget().GetPath();
    CComPtr<IWMSyncReader> reader;
    DWORD outputs = 0;
    if (FAILED(WMCreateSyncReader(nullptr, 0, &reader)) || FAILED(reader->Open(path))
        || FAILED(reader->GetOutputCount(&outputs)))
        return false;
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    if (!StartResult(*info, path))
        return false;
    const FILETIME modified = info->GetModifiedTime();
    info->SetFileStreamCount(LONG(std::min<DWORD>(outputs, 0x7FFFFFFF)));
    CComPtr<IWMHeaderInfo> header;
    WORD fileStream = 0;
    WMT_ATTR_DATATYPE attributeType = WMT_TYPE_DWORD;
    QWORD duration = 0;
    WORD length = sizeof duration;
    // The lengths of all streams are computed from the file's duration, so a file without a proper
    // 64-bit Duration is refused.
    if (FAILED(reader->QueryInterface(IID_IWMHeaderInfo, reinterpret_cast<void**>(&header)))
        || FAILED(header->GetAttributeByName(&fileStream, L"Duration", &attributeType, reinterpret_cast<BYTE*>(&duration),
                                             &length))
        || attributeType != WMT_TYPE_QWORD || length != sizeof duration)
        return false;

    // Set once some output yields a usable format; if none does, the file is left to the media
    // detector.
    bool described = false;
    for (DWORD o = 0; o < outputs; ++o) {
        CComPtr<IWMOutputMediaProps> props;
        GUID major {};
        if (FAILED(reader->GetOutputProps(o, &props)) || FAILED(props->GetType(&major)))
            return false;
        DWORD formatCount = 0;
        if (major == WMMEDIATYPE_Audio) {
            if (!IsMP3DecodeEnabled()) {
                // Without MP3 decoding an MP3 stream, or one whose type cannot
                // be read, is left out.
                WORD number = 0;
                CComPtr<IWMProfile> profile;
                CComPtr<IWMStreamConfig> config;
                CComPtr<IWMMediaProps> streamProps;
                std::vector<BYTE> storage;
                WM_MEDIA_TYPE* type = nullptr;
                if (FAILED(reader->GetStreamNumberForOutput(o, &number))
                    || FAILED(reader->QueryInterface(IID_IWMProfile, reinterpret_cast<void**>(&profile)))
                    || FAILED(profile->GetStreamByNumber(number, &config))
                    || FAILED(config->QueryInterface(IID_IWMMediaProps, reinterpret_cast<void**>(&streamProps)))
                    || !ReadMediaType(streamProps, storage, type) || type->subtype == WMMEDIASUBTYPE_MP3)
                    continue;
            }
            if (FAILED(reader->GetOutputFormatCount(o, &formatCount)))
                return false;
            CAudioStreamInfoArray formats;
            for (DWORD f = 0; f < formatCount; ++f) {
                CComPtr<IWMOutputMediaProps> format;
                std::vector<BYTE> storage;
                WM_MEDIA_TYPE* type = nullptr;
                if (FAILED(reader->GetOutputFormat(o, f, &format)) || !ReadMediaType(format, storage, type))
                    return false;
                // Only PCM with a full WAVEFORMATEX of 18 bytes is taken; other formats of the
                // output are passed over.
                if (type->majortype != WMMEDIATYPE_Audio || type->subtype != WMMEDIASUBTYPE_PCM
                    || type->formattype != WMFORMAT_WaveFormatEx || type->cbFormat < 18)
                    continue;
                const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
                CPCMFormat pcm;
                pcm.SetSampleRate(LONG(wfx->nSamplesPerSec));
                pcm.SetChannelCount(wfx->nChannels);
                pcm.SetBitsPerSample(wfx->wBitsPerSample);
                CAudioStreamInfo audio;
                audio.SetMinerType(Miner_WindowsMedia);
                audio.SetModifiedTime(modified);
                audio.SetPCMFormat(pcm);
                // The duration is in units of 100 ns. Three minutes at 44100 Hz: 44100 *
                // 1800000000 / 10000000 = 7938000 samples. Dividing last keeps the part of a
                // second.
                const LONGLONG samples = LONGLONG(wfx->nSamplesPerSec) * LONGLONG(duration) / 10000000LL;
                audio.SetSampleCount(LONG(std::min<LONGLONG>(samples, 0x7FFFFFFF)));
                formats.AddFormat(&audio);
            }
            described = described || formats.GetFormatCount() > 0;
            // Stored under the output's number, even when the list of formats is empty.
            info->SetStream(int(o), &formats);
        } else if (major == WMMEDIATYPE_Video) {
            if (FAILED(reader->GetOutputFormatCount(o, &formatCount)))
                return false;
            double rate = 0.0;
            LONG frames = 0;
            CVideoStreamInfoArray formats;
            for (DWORD f = 0; f < formatCount; ++f) {
                // The rate is measured from the samples once for each output and then shared by
                // its formats; while it is unknown, the format at hand is passed over.
                if (rate <= 0.0) {
                    WORD number = 0;
                    WMT_STREAM_SELECTION on = WMT_ON;
                    if (FAILED(reader->GetStreamNumberForOutput(o, &number))
                        || FAILED(reader->SetStreamsSelected(1, &number, &on)))
                        continue;
                    std::vector<LONGLONG> times;
                    // 31 samples make the 30 intervals EstimateFrameRate counts on. A short file
                    // ends the loop early.
                    for (int n = 0; n < 31; ++n) {
                        CComPtr<INSSBuffer> sample;
                        QWORD time = 0, sampleDuration = 0;
                        DWORD flags = 0, outputNumber = 0;
                        WORD streamNumber = 0;
                        if (FAILED(reader->GetNextSample(number, &sample, &time, &sampleDuration, &flags, &outputNumber,
                                                         &streamNumber)))
                            break;
                        times.push_back(LONGLONG(time));
                    }
                    rate = EstimateFrameRate(times);
                    if (rate <= 0.0)
                        continue;
                    // Rounds up so that a started frame counts: 10 seconds at 25 give 250 frames,
                    // 10.01 seconds at 30 give 301.
                    frames = LONG(std::min<double>(std::ceil(double(duration) * rate * 0.0000001), 0x7FFFFFFF));
                }
                CComPtr<IWMOutputMediaProps> format;
                std::vector<BYTE> storage;
                WM_MEDIA_TYPE* type = nullptr;
                if (FAILED(reader->GetOutputFormat(o, f, &format)) || !ReadMediaType(format, storage, type))
                    return false;
                if (type->majortype != WMMEDIATYPE_Video || type->subtype != WMMEDIASUBTYPE_RGB32)
                    continue;
                const BITMAPINFOHEADER* bmi = nullptr;
                double aspect = 1.0;
                InterlaceType interlacing = Interlace_Progressive;
                // 88 and 112 are the sizes of VIDEOINFOHEADER and VIDEOINFOHEADER2; a shorter
                // block is not read as one.
                if (type->formattype == WMFORMAT_VideoInfo && type->cbFormat >= 88) {
                    bmi = &reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
                } else if (type->formattype == WMFORMAT_VideoInfo2 && type->cbFormat >= 112) {
                    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
                    bmi = &vih->bmiHeader;
                    // Pixel ratio from picture shape and size: 720 by 576 shown as 16:9 gives 576
                    // * 16 / (720 * 9) = 1.42. A zero width or ratio leaves square pixels.
                    const ULONGLONG across = ULONGLONG(ULONG(std::abs(vih->bmiHeader.biHeight))) * vih->dwPictAspectRatioX;
                    const ULONGLONG down = ULONGLONG(ULONG(vih->bmiHeader.biWidth)) * vih->dwPictAspectRatioY;
                    aspect = down ? double(across) / double(down) : 1.0;
                    if (vih->dwInterlaceFlags & 1)
                        interlacing = (vih->dwInterlaceFlags & 4) ? Interlace_Field0First : Interlace_Field1First;
                }
                if (!bmi)
                    continue;
                CVideoStreamInfo video;
                video.SetSampleCount(frames);
                video.SetMinerType(Miner_WindowsMedia);
                video.SetModifiedTime(modified);
                video.SetFrameRate(rate);
                video.SetInterlacingType(interlacing);
                CDIBFormat dib(CSize(320, 240));
                dib.SetPixelAspectRatio(1.0);
                dib.SetPixelFormat(Kernel::PixelFormat(4));
                // The height is negative for pictures stored top row first; the description needs
                // the size alone.
                dib.SetFrameSize(CSize(bmi->biWidth, std::abs(bmi->biHeight)));
                dib.SetPixelAspectRatio(aspect);
                video.SetDIBFormat(dib);
                formats.AddFormat(&video);
            }
            described = described || formats.GetFormatCount() > 0;
            info->SetStream(int(o), &formats);
        }
    }
    if (!described)
        return false;
    Deliver(request, S_OK, info.Get(), CTRange());
    return true;
}

// Describes what the reading graph can deliver. It stands last in most orders, as the general way
// for files no special probe accepts.
bool CStreamInfoMiner::ProbeMediaDetector(CMineRequest* request)
{
    if (request->GetTarget().GetType() != MINE_REQUEST_FORMATS)
        return false;
    LPCTSTR path = request->GetTarget().GetPath();
    CMineMediaDet detector;
    if (detector.Open(path) != S_OK)
        return false;
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    if (!StartResult(*info, path))
        return false;
    LONG count = 0;
    detector.GetOutputStreamCount(&count);
    info->SetFileStreamCount(count);
    for (LONG i = 0; i < count; ++i) {
        // A stream that cannot be selected or whose type cannot be read refuses the whole file;
        // one that merely lacks usable formats does not.
        if (!DescribeDetectorStream(detector, i, *info, false))
            return false;
    }
    Deliver(request, S_OK, info.Get(), CTRange());
    return true;
}

// Describes stream i and stores it in info under the same number. False means only that the stream
// could not be selected or its type read; for other trouble it returns true and may leave the
// stream without formats. The result's modification time must already be set, as it is copied into
// each format.
bool CStreamInfoMiner::DescribeDetectorStream(CMineMediaDet& detector, LONG i, CMediaFileStreamsInfo& info, bool audioOnly)
{
    GUID major {};
    if (FAILED(detector.SetCurrentStream(i)) || FAILED(detector.GetStreamType(&major)))
        return false;
    const FILETIME modified = info.GetModifiedTime();
    if (major == MEDIATYPE_Video && !audioOnly) {
        // Negative values mark what the detector did not tell, so the calls below need no check of
        // their own.
        double rate = -1, length = -1;
        LONG frames = -1;
        detector.GetFrameRate(&rate);
        detector.GetFrameCount(&frames);
        detector.GetStreamLength(&length);
        // A missing frame count is made from length and rate: 10 seconds at 25 give 250. If one of
        // them is missing too, the stream stays undescribed.
        if (frames < 0) {
            if (length < 0 || rate < 0)
                return true;
            frames = LONG(std::llround(length * rate));
        }
        // The reverse case: the rate follows from frame count and length.
        if (rate < 0) {
            if (length < 0 || frames < 0)
                return true;
            rate = double(frames) / length;
        }
        ULONG typeCount = 0;
        if (FAILED(detector.GetMediaTypeCount(&typeCount)))
            return true;
        std::vector<AM_MEDIA_TYPE*> types(typeCount, nullptr);
        if (typeCount && FAILED(detector.GetMediaTypes(0, typeCount, types.data())))
            return true;
        CVideoStreamInfoArray formats;
        for (AM_MEDIA_TYPE* mt : types) {
            // Uncompressed 24-bit pictures come out of the reading graph as
            // 32-bit ones (its colour converter makes them so): they are
            // described as what the reader delivers.
            const bool rgb24 = mt->subtype == MEDIASUBTYPE_RGB24;
            // RGB24 counts as 32-bit from here on, so only ARGB32 gets the other pixel format
            // below.
            const bool rgb32 = mt->subtype == MEDIASUBTYPE_RGB32 || rgb24;
            if (mt->majortype == MEDIATYPE_Video && (rgb32 || rgb24 || mt->subtype == MEDIASUBTYPE_ARGB32)
                && mt->pbFormat) {
                const BITMAPINFOHEADER* bmi = nullptr;
                REFERENCE_TIME perFrame = 0;
                double aspect = 1.0;
                InterlaceType interlacing = Interlace_Progressive;
                // The MPEG blocks begin with the plain video headers, so they can be read through
                // the same types; the sizes are those of the full structures.
                if ((mt->formattype == FORMAT_VideoInfo && mt->cbFormat >= 88)
                    || (mt->formattype == FORMAT_MPEGVideo && mt->cbFormat >= 104)) {
                    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(mt->pbFormat);
                    bmi = &vih->bmiHeader;
                    perFrame = vih->AvgTimePerFrame;
                } else if ((mt->formattype == FORMAT_VideoInfo2 && mt->cbFormat >= 112)
                           || (mt->formattype == FORMAT_MPEG2Video && mt->cbFormat >= 136)) {
                    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(mt->pbFormat);
                    bmi = &vih->bmiHeader;
                    perFrame = vih->AvgTimePerFrame;
                    const ULONGLONG w = ULONG(vih->bmiHeader.biWidth);
                    const ULONGLONG h = ULONG(std::abs(vih->bmiHeader.biHeight));
                    const ULONGLONG across = h * vih->dwPictAspectRatioX;
                    const ULONGLONG down = w * vih->dwPictAspectRatioY;
                    aspect = down ? double(across) / double(down) : 1.0;
                    if (vih->dwInterlaceFlags & 1)
                        interlacing = (vih->dwInterlaceFlags & 4) ? Interlace_Field0First : Interlace_Field1First;
                }
                if (bmi) {
                    CVideoStreamInfo video;
                    video.SetSampleCount(frames);
                    video.SetMinerType(Miner_DirectShow);
                    video.SetModifiedTime(modified);
                    // The format's own frame time goes before the detector's rate: 400000 units of
                    // 100 ns give 25 frames a second. Zero means that it is not given.
                    video.SetFrameRate(perFrame ? 10000000.0 / double(perFrame) : rate);
                    video.SetInterlacingType(interlacing);
                    CDIBFormat format(CSize(320, 240));
                    format.SetPixelAspectRatio(1.0);
                    format.SetPixelFormat(Kernel::PixelFormat(rgb32 ? 4 : 3));
                    format.SetFrameSize(CSize(bmi->biWidth, std::abs(bmi->biHeight)));
                    format.SetPixelAspectRatio(aspect);
                    video.SetDIBFormat(format);
                    formats.AddFormat(&video);
                }
            }
            // Each type handed out by the detector is freed here, used or not, so the loop must
            // not skip this line.
            DeleteMediaType(mt);
        }
        info.SetStream(i, &formats);
    } else if (major == MEDIATYPE_Audio) {
        LONG samples = -1;
        double length = 0.0;
        detector.GetSampleCount(&samples);
        detector.GetStreamLength(&length);
        ULONG typeCount = 0;
        if (FAILED(detector.GetMediaTypeCount(&typeCount)))
            return true;
        std::vector<AM_MEDIA_TYPE*> types(typeCount, nullptr);
        if (typeCount && FAILED(detector.GetMediaTypes(0, typeCount, types.data())))
            return true;
        CAudioStreamInfoArray formats;
        for (AM_MEDIA_TYPE* mt : types) {
            // An audio type without a subtype is accepted as PCM too, as long as it carries a full
            // WAVEFORMATEX.
            if (mt->majortype == MEDIATYPE_Audio && (mt->subtype == MEDIASUBTYPE_PCM || mt->subtype == GUID_NULL)
                && mt->formattype == FORMAT_WaveFormatEx && mt->pbFormat && mt->cbFormat >= 18) {
                const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(mt->pbFormat);
                CPCMFormat pcm;
                pcm.SetChannelCount(wfx->nChannels);
                pcm.SetSampleRate(LONG(wfx->nSamplesPerSec));
                pcm.SetBitsPerSample(wfx->wBitsPerSample);
                CAudioStreamInfo audio;
                audio.SetMinerType(Miner_DirectShow);
                audio.SetModifiedTime(modified);
                audio.SetPCMFormat(pcm);
                audio.SetSampleCount(samples > 0 ? samples : LONG(std::floor(double(wfx->nSamplesPerSec) * length)));
                formats.AddFormat(&audio);
                if (samples < 0) {
                    detector.GetStreamLength(&length);
                    samples = LONG(std::llround(double(wfx->nSamplesPerSec) * length));
                }
            }
            DeleteMediaType(mt);
        }
        info.SetStream(i, &formats);
    }
    return true;
}

} // namespace QuarnAV
