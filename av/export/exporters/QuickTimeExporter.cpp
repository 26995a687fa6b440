/*
 * Writes a QuickTime movie from the video and audio warehouses. Export enters QuickTime, creates
 * the movie file and drives the nested Movie through its steps in order: tracks, codec set-up,
 * samples, then media into tracks. The sample loop holds one frame of each stream and writes the
 * earlier one, so sound and pictures are interleaved. Output goes to a working name, by way of an
 * intermediate movie for the streaming kinds, and is moved over the target at the end. The
 * settings dialogs enter QuickTime by themselves and leave only bytes in the exporter, which later
 * steps hand to the codecs.
 */
#include "export/exporters/QuickTimeExporter.h"

#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "engine/bitmaps/Bitmap.h"
#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "engine/module/MediaSwitches.h"
#include "export/CreateExporter.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <Common/FileName.h>
#include <QuarnQuickTime.h>

#include <vnpath.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace QuarnAV {

namespace {

struct QuickTimeRegistration
{
    QuickTimeRegistration() { RegisterExporter(CExportOptions::FileType_QuickTime, &CQuickTimeExporter::Make); }
} g_quickTimeRegistration;

// Frame times count in this unit, which divides evenly at the usual rates: 352800000 ticks for a
// picture at 25 per second, 294294000 for 1001/30000 second, 200000 for one sound sample at 44100
// Hz.
constexpr LONGLONG kTicksPerSecond = 8820000000LL;
// The QuickTime depths of the colour depth option's values.
constexpr SInt16 kDepths[] = { 1, 2, 4, 8, 16, 24, 32, 33, 34, 36, 40 };

CString StringOption(CExportOptions* options, const GUID& id)
{
    CString value;
    if (!options || FAILED(options->Get(id, value)))
        value.Empty();
    return value;
}

long LongOption(CExportOptions* options, const GUID& id, long fallback)
{
    long value = fallback;
    if (!options || FAILED(options->Get(id, value)))
        value = fallback;
    return value;
}

double RealOption(CExportOptions* options, const GUID& id, double fallback)
{
    double value = fallback;
    if (!options || FAILED(options->Get(id, value)))
        value = fallback;
    return value;
}

// QuickTime's record of a file to be made (by its program path, as
// the file system names it): a file that is not there yet is no failure.
bool RecordOfNewFile(LPCWSTR path, FSSpec& record)
{
    record = FSSpec {};
    const std::string native = path ? VnToNativePath(path) : std::string();
    if (native.empty())
        return false;
    const OSErr made = QQT_NativePathNameToFSSpec(native.c_str(), &record, 0);
    return made == noErr || made == fnfErr;
}

// The codec of a compressor setting: its four characters, or else the name
// under which QuickTime lists a compressor of that kind (the presets name
// them so); 0 for none.
OSType CodecTypeOf(const CString& text, OSType componentType)
{
    // Four characters are taken as a code before a name is tried, so a compressor whose listed
    // name has four letters is not found by that name.
    if (const unsigned long code = QuickTime::String2CodecType(text))
        return OSType(code);
    if (text.IsEmpty())
        return 0;
    // Zero fields match anything, so the search runs over the components of this type until a name
    // fits.
    ComponentDescription looking { componentType, 0, 0, 0, 0 };
    Handle name = QQT_NewHandle(0);
    OSType found = 0;
    for (Component c = QQT_FindNextComponent(nullptr, &looking); c && name && !found;
         c = QQT_FindNextComponent(c, &looking)) {
        ComponentDescription description {};
        if (QQT_GetComponentInfo(c, &description, name, nullptr, nullptr) != noErr || QQT_GetHandleSize(name) < 1)
            continue;
        const unsigned char* pascal = reinterpret_cast<const unsigned char*>(*name);
        // The name is a Pascal string, with its length in byte 0. The length is also held to what
        // the handle contains, and the zeroed buffer keeps a terminator after at most 255
        // converted characters.
        const int length = std::min<int>(pascal[0], int(QQT_GetHandleSize(name)) - 1);
        wchar_t wide[256] {};
        ::MultiByteToWideChar(1252, 0, reinterpret_cast<const char*>(pascal + 1), length, wide, 255);
        if (text == wide)
            found = description.componentSubType;
    }
    if (name)
        QQT_DisposeHandle(name);
    return found;
}

} // namespace

// --- the QuickTime functions ---------------------------------------------------

unsigned long QuickTime::String2CodecType(LPCWSTR text)
{
    if (!text || std::wcslen(text) != 4)
        return 0;
    char bytes[4] {};
    if (::WideCharToMultiByte(1252, 0, text, 4, bytes, 4, nullptr, nullptr) != 4)
        return 0;
    // The first character goes in the highest byte: jpeg becomes 0x6A706567. The casts to BYTE
    // keep characters from 0x80 up from spreading sign bits over the bytes above.
    return (unsigned long)(BYTE(bytes[0])) << 24 | (unsigned long)(BYTE(bytes[1])) << 16
        | (unsigned long)(BYTE(bytes[2])) << 8 | BYTE(bytes[3]);
}

void QuickTime::GetAvailableColourDepths(long flags, CList<QuarnQTColourDepth, QuarnQTColourDepth>& depths)
{
    // The flags do not follow the order of the depths: 0x40 is 24 bits and 0x20 is 32, so flags
    // 0x60 add 24 first and then 32. The list is appended to, not cleared.
    static const std::pair<long, QuarnQTColourDepth> kFlags[] = {
        { 0x1, QuarnQTColourDepth_1 },       { 0x2, QuarnQTColourDepth_2 },       { 0x4, QuarnQTColourDepth_4 },
        { 0x8, QuarnQTColourDepth_8 },       { 0x10, QuarnQTColourDepth_16 },     { 0x40, QuarnQTColourDepth_24 },
        { 0x20, QuarnQTColourDepth_32 },     { 0x80, QuarnQTColourDepth_Grey1 }, { 0x100, QuarnQTColourDepth_Grey2 },
        { 0x200, QuarnQTColourDepth_Grey4 }, { 0x400, QuarnQTColourDepth_Grey8 },
    };
    for (const auto& [flag, depth] : kFlags)
        if (flags & flag)
            depths.AddTail(depth);
}

CString QuickTime::CodecType2String(unsigned long type)
{
    if (!type)
        return CString();
    const char bytes[4] = { char(type >> 24), char(type >> 16), char(type >> 8), char(type) };
    wchar_t text[5] {};
    ::MultiByteToWideChar(1252, 0, bytes, 4, text, 4);
    return CString(text);
}

// --- the movie being written ------------------------------------------------------

struct CQuickTimeExporter::Movie
{
    CQuickTimeExporter& owner;
    // Set by Export once QuickTime is entered; tells Leave whether there is anything to undo.
    bool entered { false };
    ::Movie movie { nullptr };
    Track videoTrack { nullptr }, soundTrack { nullptr };
    Media videoMedia { nullptr }, soundMedia { nullptr };
    // Units per second of the video media and the length of a nominal frame in them, such as 30000
    // and 1001. Samples take their length from the frame's own range; frameDuration only feeds the
    // data rate limit.
    long videoScale { 0 }, frameDuration { 0 };
    long soundScale { 0 };
    PixMapHandle pixels { nullptr };
    Handle compressed { nullptr };
    ImageSequence sequence { 0 };
    Rect frame {};
    ImageDescriptionHandle imageDescription { nullptr };
    ComponentInstance compressor { nullptr };
    CGrafPtr savedPort { nullptr };
    GDHandle savedDevice { nullptr };
    bool saved { false };
    GWorldPtr world { nullptr };
    TimeValue lastSampleTime { 0 }, lastSampleDuration { 0 };
    bool anySample { false };
    struct Segment
    {
        // A stretch of the video track that FinishMedia lengthens from oldDuration to newDuration,
        // recorded when pictures repeat.
        TimeValue start, oldDuration, newDuration;
    };
    std::vector<Segment> segments;
    SoundDescriptionV1Handle soundDescription { nullptr };
    SoundConverter converter { nullptr };
    Handle outputBuffer { nullptr };
    SoundComponentData outputFormat {}, sourceFormat {};
    bool converting { false }, variableRate { false }, leftover { false }, flushed { false };
    // bytesPerFrame describes what is written and sourceBytesPerFrame what is read; they can
    // differ once a compressor is used.
    UInt32 samplesPerPacket { 1 }, bytesPerFrame { 4 }, sourceBytesPerFrame { 4 };
    SoundConverterFillBufferDataUPP fill { nullptr };

    // The frames at hand and what the converter reads.
    Kernel::CPtr<CVideoFrame> video;
    Kernel::CPtr<CAudioFrame> audio;
    CTRange videoRange, audioRange;
    bool videoFinished { false }, audioFinished { false };
    // The sound of the frame the converter reads, in QuickTime's byte order.
    std::vector<BYTE> converting16;

    explicit Movie(CQuickTimeExporter& exporter) : owner(exporter) {}
    ~Movie() { Release(); }

    // Can run twice, as Export calls Leave and the destructor calls this again: the members are
    // reset once their objects are disposed.
    void Release()
    {
        if (compressor)
            QQT_CloseComponent(compressor);
        compressor = nullptr;
        // The former port is put back before the world goes, so that QuickTime is not left drawing
        // into a disposed one.
        if (saved)
            QQT_SetGWorld(savedPort, savedDevice);
        saved = false;
        if (world)
            QQT_DisposeGWorld(world);
        world = nullptr;
        pixels = nullptr;
        if (compressed)
            QQT_DisposeHandle(compressed);
        compressed = nullptr;
        if (imageDescription)
            QQT_DisposeHandle(reinterpret_cast<Handle>(imageDescription));
        imageDescription = nullptr;
        if (converter)
            QQT_SoundConverterClose(converter);
        converter = nullptr;
        if (soundDescription)
            QQT_DisposeHandle(reinterpret_cast<Handle>(soundDescription));
        soundDescription = nullptr;
        if (outputBuffer)
            QQT_DisposeHandle(outputBuffer);
        outputBuffer = nullptr;
        if (fill)
            QQT_DisposeSoundConverterFillBufferDataUPP(fill);
        fill = nullptr;
        sequence = 0;
        // Tracks and media belong to the movie and go with it below.
        videoTrack = soundTrack = nullptr;
        videoMedia = soundMedia = nullptr;
        if (movie)
            QQT_DisposeMovie(movie);
        movie = nullptr;
    }

    // QuickTime's objects have to go before QuickTime itself is left, hence Release first. A
    // second call finds entered false and does not leave twice.
    void Leave()
    {
        Release();
        if (entered) {
            QQT_ExitMovies();
            QQT_TerminateQTML();
        }
        entered = false;
    }

    long CreateTracks();
    long SetupVideo();
    long SetupAudio();
    bool MakeSoundDescription(const SoundComponentData& format, Handle settings);
    long WriteSamples();
    long AddVideo();
    long AddAudio();
    long AddConverted();
    long Flush();
    long FinishMedia();
    bool NextVideo();
    bool NextAudio();
    static Boolean Fill(SoundComponentDataPtr* data, void* refCon);
};

CQuickTimeExporter::CQuickTimeExporter() : CExporter(Kind::OwnThread) {}

CQuickTimeExporter::~CQuickTimeExporter() = default;

bool CQuickTimeExporter::SetOptions(CExportOptions* options)
{
    // Without an option set there is nothing to export.
    return CExporter::SetOptions(options);
}

namespace {

// QuickTime entered on the calling thread for as long as it lives.
struct QuickTimeEntered
{
    bool entered { false };
    QuickTimeEntered()
    {
        if (QQT_InitializeQTML(0) != noErr)
            return;
        // The two entries are undone as a pair, so a failure of the second takes back the first
        // here and entered stays false.
        if (QQT_EnterMovies() != noErr) {
            QQT_TerminateQTML();
            return;
        }
        entered = true;
    }
    ~QuickTimeEntered()
    {
        if (entered) {
            QQT_ExitMovies();
            QQT_TerminateQTML();
        }
    }
};

// A new handle holding the bytes; null when there are none.
Handle HandleOf(const std::vector<char>& bytes)
{
    Handle handle = nullptr;
    if (!bytes.empty() && QQT_PtrToHand(bytes.data(), &handle, SInt32(bytes.size())) != noErr)
        handle = nullptr;
    return handle;
}

std::vector<char> BytesOf(Handle handle)
{
    // The bytes are copied, so the caller can dispose the handle. A null or empty one gives an
    // empty vector, which HandleOf turns into null again.
    const Size size = handle ? QQT_GetHandleSize(handle) : 0;
    if (size <= 0 || !*handle)
        return {};
    return std::vector<char>(*handle, *handle + size);
}

// The image codec of the video compressor option, opened and initialised.
ComponentInstance OpenImageCodec(CExportOptions* options)
{
    const OSType type = CodecTypeOf(StringOption(options, GO_VideoCompressor), compressorComponentType);
    // Null when no compressor is set or found; otherwise the caller closes the component.
    ComponentInstance codec = type ? QQT_OpenDefaultComponent(FOUR_CHAR_CODE("imco"), type) : nullptr;
    if (codec)
        QQT_ImageCodecInitialize(codec, nullptr);
    return codec;
}

// A converter from the export's sound to the sound compressor option's
// format; null without a compressor.
SoundConverter OpenSoundConverter(CExportOptions* options, const CPCMFormat& pcm)
{
    const OSType type = CodecTypeOf(StringOption(options, GO_AudioCompressor), kSoundCompressor);
    if (!type)
        return nullptr;
    // The rate is 16.16 fixed point in 32 unsigned bits: 48000 becomes 3145728000, and the whole
    // part has to stay below 65536. SetupAudio describes its source the same way, so the dialog's
    // converter matches the export's.
    SoundComponentData source { 128, FOUR_CHAR_CODE("twos"), SInt16(pcm.GetChannelCount()),
                                SInt16(pcm.GetBitsPerSample()), UnsignedFixed(pcm.GetSampleRate()) << 16, 0, nullptr, 0 };
    SoundComponentData output = source;
    output.format = type;
    SoundConverter converter = nullptr;
    if (QQT_SoundConverterOpen(&source, &output, &converter) != noErr)
        converter = nullptr;
    return converter;
}

} // namespace

void CQuickTimeExporter::ShowCodecProperties(HWND, bool video)
{
    CExportOptions* options = GetOptions();
    if (!options)
        return;
    QuickTimeEntered quickTime;
    if (!quickTime.entered)
        return;
    if (video) {
        ComponentInstance codec = OpenImageCodec(options);
        if (!codec)
            return;
        // Stored settings are given back first so that the dialog starts from them; with none, an
        // empty handle is there for the codec to fill.
        Handle settings = HandleOf(m_videoSettings);
        if (settings)
            QQT_ImageCodecSetSettings(codec, settings);
        else
            settings = QQT_NewHandle(0);
        // The engine reads no windows: the dialog places itself (the media
        // layer's dialogs centre on the screen whatever they are given).
        Rect area {};
        // A result other than noErr keeps the settings stored before.
        if (settings && QQT_ImageCodecRequestSettings(codec, settings, &area, nullptr) == noErr)
            m_videoSettings = BytesOf(settings);
        if (settings)
            QQT_DisposeHandle(settings);
        QQT_CloseComponent(codec);
        return;
    }
    SoundConverter converter = OpenSoundConverter(options, m_audioFormat.GetPCMFormat());
    if (!converter)
        return;
    SInt16 hasDialog = 0;
    if (QQT_SoundConverterGetInfo(converter, siOptionsDialog, &hasDialog) == noErr && hasDialog) {
        if (Handle stored = HandleOf(m_audioSettings)) {
            QQT_SoundConverterSetInfo(converter, siDecompressionParams, stored);
            QQT_DisposeHandle(stored);
        }
        // Setting this selector opens the dialog; only when it ends with noErr are the parameters
        // read back and stored.
        if (QQT_SoundConverterSetInfo(converter, siOptionsDialog, nullptr) == noErr) {
            Handle settings = QQT_NewHandle(0);
            if (settings && QQT_SoundConverterGetInfo(converter, siDecompressionParams, &settings) == noErr)
                m_audioSettings = BytesOf(settings);
            if (settings)
                QQT_DisposeHandle(settings);
        }
    }
    QQT_SoundConverterClose(converter);
}

bool CQuickTimeExporter::CanShowCodecProperties(HWND, bool video)
{
    CExportOptions* options = GetOptions();
    if (!options)
        return false;
    QuickTimeEntered quickTime;
    if (!quickTime.entered)
        return false;
    bool can = false;
    if (video) {
        if (ComponentInstance codec = OpenImageCodec(options)) {
            Handle settings = QQT_NewHandle(0);
            // A codec that reports settings of zero bytes counts as having no properties to show.
            can = settings && QQT_ImageCodecGetSettings(codec, settings) == noErr && QQT_GetHandleSize(settings) > 0;
            if (settings)
                QQT_DisposeHandle(settings);
            QQT_CloseComponent(codec);
        }
    } else if (SoundConverter converter = OpenSoundConverter(options, m_audioFormat.GetPCMFormat())) {
        SInt16 hasDialog = 0;
        can = QQT_SoundConverterGetInfo(converter, siOptionsDialog, &hasDialog) == noErr && hasDialog;
        QQT_SoundConverterClose(converter);
    }
    return can;
}

namespace {

// The streaming hint exporter, with the settings given (when there are any).
ComponentInstance OpenHintExporter(const std::vector<char>& settings)
{
    ComponentDescription looking { MovieExportType, MovieFileType, FOUR_CHAR_CODE("hint"), 0, 0 };
    const Component found = QQT_FindNextComponent(nullptr, &looking);
    ComponentInstance hinter = found ? QQT_OpenComponent(found) : nullptr;
    if (hinter) {
        if (Handle stored = HandleOf(settings)) {
            QQT_MovieExportSetSettingsFromAtomContainer(hinter, reinterpret_cast<QTAtomContainer>(stored));
            QQT_DisposeHandle(stored);
        }
    }
    return hinter;
}

} // namespace

void CQuickTimeExporter::ShowQuickTimeHintDlg()
{
    if (!GetOptions())
        return;
    QuickTimeEntered quickTime;
    if (!quickTime.entered)
        return;
    // The dialog is about a movie: an empty one in memory stands for the export.
    ::Movie movie = QQT_NewMovie(0);
    ComponentInstance hinter = movie ? OpenHintExporter(m_hintSettings) : nullptr;
    if (hinter) {
        // Starts as true, so only a dialog that was confirmed replaces the stored settings.
        Boolean cancelled = true;
        if (QQT_MovieExportDoUserDialog(hinter, movie, nullptr, 0, 0, &cancelled) == noErr && !cancelled) {
            QTAtomContainer settings = nullptr;
            if (QQT_MovieExportGetSettingsAsAtomContainer(hinter, &settings) == noErr && settings) {
                m_hintSettings = BytesOf(reinterpret_cast<Handle>(settings));
                QQT_QTDisposeAtomContainer(settings);
            }
        }
        QQT_CloseComponent(hinter);
    }
    if (movie)
        QQT_DisposeMovie(movie);
}

// With no bytes stored, SetupVideo leaves the codec at its own defaults and SetupAudio asks the
// converter for its parameters.
void CQuickTimeExporter::ClearCodecProperties(bool video)
{
    (video ? m_videoSettings : m_audioSettings).clear();
}

bool CQuickTimeExporter::ChooseTimeScale(double rate, long& timeScale, long& frameDuration)
{
    if (std::fabs(rate) <= 0.001)
        return false;
    struct Row
    {
        double rate;
        long scale, duration;
    };
    // The fractional rates get exact scales: 29.97 becomes 30000 units a second with 1001 to a
    // frame, so a long movie does not drift. A rate counts as listed within 0.001.
    static const Row rows[] = { { 12.5, 25, 2 },   { 14.985, 15000, 1001 }, { 15.0, 15, 1 },
                                { 23.976, 24000, 1001 }, { 24.0, 24, 1 }, { 25.0, 25, 1 },
                                { 29.97, 30000, 1001 }, { 30.0, 30, 1 } };
    for (const Row& row : rows)
        if (std::fabs(rate - row.rate) <= 0.001) {
            timeScale = row.scale;
            frameDuration = row.duration;
            return true;
        }
    const double whole = std::floor(rate + 0.5);
    if (std::fabs(rate - whole) <= 0.001) {
        timeScale = long(whole);
        frameDuration = 1;
        return true;
    }
    // What is left is rounded to 1/600 second: 7.5 gives 80 units a frame. Above 1200 the rounding
    // gives 0 and the rate is refused.
    timeScale = 600;
    frameDuration = long(std::floor(600.0 / rate + 0.5));
    return frameDuration > 0;
}

long CQuickTimeExporter::Movie::CreateTracks()
{
    CExportOptions* options = owner.GetOptions();
    if (owner.HasVideo()) {
        // The size until the option set gives one. SetupVideo starts from the same values, since
        // the track and the picture buffer must agree.
        SIZE size { 320, 240 };
        options->Get(GO_VideoSize, size);
        if (!ChooseTimeScale(RealOption(options, GO_FrameRate, 25.0), videoScale, frameDuration))
            return E_FAIL;
        videoTrack = QQT_NewMovieTrack(movie, Fixed(size.cx) << 16, Fixed(size.cy) << 16, 0);
        videoMedia = videoTrack ? QQT_NewTrackMedia(videoTrack, VideoMediaType, videoScale, nullptr, 0) : nullptr;
        if (!videoMedia)
            return E_FAIL;
        // ScaleTrackSegment counts in movie time, while the segments are recorded in media time.
        // Giving both one scale lets FinishMedia pass the numbers on unconverted.
        QQT_SetMovieTimeScale(movie, videoScale);
    }
    if (owner.HasAudio()) {
        // One unit is one sound sample, so a PCM sample has duration 1. SetupAudio changes the
        // scale if the converter puts out another rate.
        soundScale = owner.m_audioFormat.GetPCMFormat().GetSampleRate();
        soundTrack = QQT_NewMovieTrack(movie, 0, 0, 256);
        soundMedia = soundTrack ? QQT_NewTrackMedia(soundTrack, SoundMediaType, soundScale, nullptr, 0) : nullptr;
        if (!soundMedia)
            return E_FAIL;
    }
    return S_OK;
}

// Prepares the picture buffer, opens the compressor and starts a compression sequence. What is
// made here is kept in members, so an early return leaves the disposal to Release.
long CQuickTimeExporter::Movie::SetupVideo()
{
    if (!videoMedia)
        return S_OK;
    CExportOptions* options = owner.GetOptions();
    SIZE size { 320, 240 };
    options->Get(GO_VideoSize, size);
    frame = Rect { 0, 0, SInt16(size.cy), SInt16(size.cx) };
    // 24-bit BGR has the byte order of a 24-bit Windows bitmap, so AddVideo can copy the rows as
    // they are.
    if (QQT_QTNewGWorld(&world, k24BGRPixelFormat, &frame, nullptr, nullptr, 0) != noErr || !world)
        return E_FAIL;
    QQT_GetGWorld(&savedPort, &savedDevice);
    saved = true;
    QQT_SetGWorld(world, nullptr);
    QQT_SetMovieGWorld(movie, world, nullptr);
    pixels = QQT_GetGWorldPixMap(world);
    // Locked for the whole export, because AddVideo writes through the pixels' base address.
    if (!pixels || !QQT_LockPixels(pixels))
        return E_FAIL;
    if (QQT_BeginMediaEdits(videoMedia) != noErr)
        return E_FAIL;
    const CodecType type = CodecType(CodecTypeOf(StringOption(options, GO_VideoCompressor), compressorComponentType));
    compressor = type ? QQT_OpenDefaultComponent(FOUR_CHAR_CODE("imco"), type) : nullptr;
    if (!compressor)
        return kVideoFailed;
    QQT_ImageCodecInitialize(compressor, nullptr);
    if (Handle settings = HandleOf(owner.m_videoSettings)) {
        QQT_ImageCodecSetSettings(compressor, settings);
        QQT_DisposeHandle(settings);
    }
    CodecInfo info {};
    if (QQT_GetCodecInfo(&info, type, reinterpret_cast<CodecComponent>(compressor)) != noErr)
        return kVideoFailed;
    // The quality from 0 to 1 is spread over 0 to 1023: 0.75 gives 767.
    const CodecQ spatial = CodecQ(std::floor(RealOption(options, GO_VideoQuality, 0.75) * 1023 + 0.5));
    CodecQ temporal = 0;
    CodecFlags flags = 0;
    if (info.compressFlags & codecInfoDoesTemporal) {
        temporal = 512;
        flags = codecFlagUpdatePrevious;
    }
    const long keyFrames = LongOption(options, GO_KeyFrameInterval, 20);
    const long depthValue = LongOption(options, GO_ColourDepth, 5);
    // Option value 5 gives depth 24. A value outside the table gives 0, which lets QuickTime
    // choose the depth.
    const SInt16 depth = depthValue >= 0 && depthValue <= 10 ? kDepths[depthValue] : 0;
    imageDescription = reinterpret_cast<ImageDescriptionHandle>(QQT_NewHandle(4));
    SInt32 maximum = 0;
    if (QQT_CompressSequenceBegin(&sequence, pixels, nullptr, &frame, &frame, depth, type,
                                  reinterpret_cast<CompressorComponent>(compressor), spatial,
                                  temporal, keyFrames, nullptr, flags, imageDescription)
            != noErr
        || QQT_GetMaxCompressionSize(pixels, &frame, 0, spatial, type,
                                     reinterpret_cast<CompressorComponent>(compressor), &maximum) != noErr)
        return kVideoFailed;
    const long bitRate = LongOption(options, GO_VideoBitrate, 0);
    if ((info.compressFlags & codecInfoDoesRateConstrain) && bitRate > 0) {
        // The limit is in bytes per second and the frame length in whole milliseconds: 2000000
        // bits give 250000 bytes, and 1001 units at a scale of 30000 give 33.
        DataRateParams params { SInt32(bitRate >> 3), 0, SInt32(frameDuration * 1000 / videoScale),
                                SInt32(keyFrames), spatial, temporal };
        if (QQT_SetCSequenceDataRateParams(sequence, &params) != noErr)
            return kVideoFailed;
    }
    // Large enough for the biggest frame QuickTime expects from these settings, so one buffer
    // serves the whole sequence.
    compressed = QQT_NewHandle(maximum);
    return compressed ? S_OK : kVideoFailed;
}

// Describes the sound samples; the handle stays in the member and Release disposes it. The packet
// fields are left at the cleared 0, and SetupAudio fills them in when it compresses.
bool CQuickTimeExporter::Movie::MakeSoundDescription(const SoundComponentData& format, Handle settings)
{
    soundDescription = reinterpret_cast<SoundDescriptionV1Handle>(QQT_NewHandleClear(sizeof(SoundDescriptionV1)));
    if (!soundDescription)
        return false;
    // Points into the handle's memory. Adding the extension below may move that block, so d must
    // not be used after it.
    SoundDescription& d = (*soundDescription)->desc;
    d.descSize = sizeof(SoundDescriptionV1);
    d.dataFormat = format.format;
    d.version = 1;
    d.numChannels = format.numChannels;
    d.sampleSize = format.sampleSize;
    d.sampleRate = format.sampleRate;
    return !settings
        || QQT_AddSoundDescriptionExtension(reinterpret_cast<SoundDescriptionHandle>(soundDescription), settings,
                                            siDecompressionParams)
        == noErr;
}

long CQuickTimeExporter::Movie::SetupAudio()
{
    if (!soundMedia)
        return S_OK;
    if (QQT_BeginMediaEdits(soundMedia) != noErr)
        return E_FAIL;
    CExportOptions* options = owner.GetOptions();
    const CPCMFormat& pcm = owner.m_audioFormat.GetPCMFormat();
    const OSType type = CodecTypeOf(StringOption(options, GO_AudioCompressor), kSoundCompressor);
    converting = type != 0;
    leftover = false;
    sourceFormat = SoundComponentData { 128, FOUR_CHAR_CODE("twos"), SInt16(pcm.GetChannelCount()),
                                        SInt16(pcm.GetBitsPerSample()), UnsignedFixed(pcm.GetSampleRate()) << 16,
                                        0, nullptr, 0 };
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes for one sample of each channel.
    bytesPerFrame = sourceBytesPerFrame = UInt32(pcm.GetChannelCount() * pcm.GetBitsPerSample() / 8);
    samplesPerPacket = 1;
    // Without a compressor the PCM goes into the movie unconverted, so no converter, output buffer
    // or callback is made.
    if (!converting)
        return MakeSoundDescription(sourceFormat, nullptr) ? S_OK : kAudioFailed;

    outputFormat = sourceFormat;
    outputFormat.format = type;
    if (QQT_SoundConverterOpen(&sourceFormat, &outputFormat, &converter) != noErr)
        return kAudioFailed;
    // The results of these three requests are not tested: a converter that does not know a
    // selector goes on with its own value.
    UInt32 accept = 1;
    QQT_SoundConverterSetInfo(converter, siClientAcceptsVBR, &accept);
    UnsignedFixed rate = outputFormat.sampleRate;
    QQT_SoundConverterSetInfo(converter, siCompressionOutputSampleRate, &rate);
    SInt16 channels = outputFormat.numChannels;
    QQT_SoundConverterSetInfo(converter, siCompressionChannels, &channels);
    bool described = false;
    if (Handle stored = HandleOf(owner.m_audioSettings)) {
        // The user's settings, which the description then carries.
        QQT_HLockHi(stored);
        const bool taken = QQT_SoundConverterSetInfo(converter, siDecompressionParams, stored) == noErr;
        QQT_HUnlock(stored);
        // They may have changed the channels: the packet sizes tell.
        CompressionInfo packets {};
        packets.recordSize = sizeof packets;
        // bytesPerFrame covers one packet of each channel: 68 bytes a frame with 34 a packet means
        // 2 channels. This has to come before MakeSoundDescription, which copies the channel
        // count.
        if (taken && QQT_SoundConverterGetInfo(converter, siCompressionFactor, &packets) == noErr
            && packets.bytesPerPacket > 0)
            outputFormat.numChannels = SInt16(packets.bytesPerFrame / packets.bytesPerPacket);
        described = taken && MakeSoundDescription(outputFormat, stored);
        QQT_DisposeHandle(stored);
    } else {
        Handle settings = QQT_NewHandle(0);
        described = settings && QQT_SoundConverterGetInfo(converter, siDecompressionParams, &settings) == noErr
            && MakeSoundDescription(outputFormat, QQT_GetHandleSize(settings) > 0 ? settings : nullptr);
        if (settings)
            QQT_DisposeHandle(settings);
    }
    if (!described)
        return kAudioFailed;
    CompressionInfo info {};
    info.recordSize = sizeof info;
    if (QQT_SoundConverterBeginConversion(converter) != noErr)
        return kAudioFailed;
    if (QQT_SoundConverterGetInfo(converter, siCompressionFactor, &info) != noErr
        && QQT_GetCompressionInfo(-1, outputFormat.format, outputFormat.numChannels, outputFormat.sampleSize, &info)
            != noErr)
        return kAudioFailed;
    info.bytesPerFrame = UInt16(outputFormat.numChannels * info.bytesPerPacket);
    SoundDescriptionV1& d = **soundDescription;
    d.samplesPerPacket = info.samplesPerPacket;
    d.bytesPerPacket = info.bytesPerPacket;
    d.bytesPerFrame = info.bytesPerFrame;
    d.bytesPerSample = info.bytesPerSample;
    d.desc.compressionID = info.compressionID;
    // A 0 is replaced by 1 because the counts and durations of the written samples are built from
    // it.
    samplesPerPacket = info.samplesPerPacket ? info.samplesPerPacket : 1;
    bytesPerFrame = info.bytesPerFrame;
    variableRate = info.compressionID == variableCompression;
    UnsignedFixed real = outputFormat.sampleRate;
    // The output rate may differ from the one asked for. Description and media scale then both
    // follow the real rate, as durations are counted in output samples; the scale takes only the
    // whole part.
    if (QQT_SoundConverterGetInfo(converter, siCompressionOutputSampleRate, &real) == noErr
        && real != outputFormat.sampleRate) {
        d.desc.sampleRate = real;
        QQT_SetMediaTimeScale(soundMedia, TimeScale(real >> 16));
    }
    UInt32 bytes = 0;
    // With a variable rate the buffer is made for the largest packet, or 32768 bytes when the
    // converter does not say. Otherwise the converter works out the output bytes from a target of
    // 32768.
    if (variableRate) {
        UInt32 largest = 0;
        QQT_SoundConverterGetInfo(converter, siCompressionMaxPacketSize, &largest);
        bytes = largest ? largest : 0x8000;
    } else {
        UInt32 frames = 0, in = 0;
        if (QQT_SoundConverterGetBufferSizes(converter, 32768, &frames, &in, &bytes) != noErr)
            return kAudioFailed;
    }
    outputBuffer = QQT_NewHandle(Size(bytes));
    fill = QQT_NewSoundConverterFillBufferDataUPP(&Movie::Fill);
    return outputBuffer && fill ? S_OK : kAudioFailed;
}

bool CQuickTimeExporter::Movie::NextVideo()
{
    // A frame stays here until AddVideo takes it, so asking again gives the same one and the loop
    // can compare its time with the sound's.
    if (video)
        return true;
    if (videoFinished || !owner.GetVideoWarehouse())
        return false;
    Kernel::CPtr<CMediaFrame> item;
    CTRange range;
    if (!owner.TakeNextItem(*owner.GetVideoWarehouse(), item, range))
        return false;
    // The preview gets the item before it is encoded, including the null one at the end. The wait
    // has no time limit.
    if (CVideoWarehouse* preview = owner.GetPreviewWarehouse())
        preview->PushWait(item.Get(), range, INFINITE);
    video = dynamic_cast<CVideoFrame*>(item.Get());
    videoRange = range;
    // A null item is the end of the stream; after it the warehouse is not asked again.
    if (!item)
        videoFinished = true;
    return bool(video);
}

bool CQuickTimeExporter::Movie::NextAudio()
{
    // The same look-ahead for sound. Setting audioFinished below is also what makes WriteSamples
    // flush the converter.
    if (audio)
        return true;
    if (audioFinished || !owner.GetAudioWarehouse())
        return false;
    Kernel::CPtr<CMediaFrame> item;
    CTRange range;
    if (!owner.TakeNextItem(*owner.GetAudioWarehouse(), item, range))
        return false;
    audio = dynamic_cast<CAudioFrame*>(item.Get());
    audioRange = range;
    if (!item)
        audioFinished = true;
    return bool(audio);
}

long CQuickTimeExporter::Movie::AddVideo()
{
    Kernel::CPtr<CVideoFrame> current = video;
    video = nullptr;
    if (!sequence)
        return S_OK;
    const CBitmap* bitmap = current->GetBitmap();
    if (!bitmap || !bitmap->GetBits())
        return kVideoFailed;
    // The world's rows run from the top; a bottom-up bitmap is read upwards.
    const LONG height = frame.bottom - frame.top;
    const size_t rowBytes = size_t(frame.right - frame.left) * 3;
    // The row length including padding, taken from the bitmap's total size. The max keeps a height
    // of 0 from being a divisor before the test below refuses it.
    const LONG stride = LONG(bitmap->GetByteCount() / std::max<LONG>(bitmap->Height(), 1));
    // The rows are copied unscaled, so size and depth must match the world exactly.
    if (bitmap->Width() != frame.right - frame.left || bitmap->Height() != height || bitmap->GetBitsPerPixel() != 24)
        return kVideoFailed;
    BYTE* to = reinterpret_cast<BYTE*>(QQT_GetPixBaseAddr(pixels));
    // The top two bits of rowBytes are flags, not length.
    const size_t toStride = size_t((*pixels)->rowBytes & 0x3FFF);
    for (LONG y = 0; y < height; ++y) {
        const LONG from = bitmap->IsBottomUp() ? height - 1 - y : y;
        std::memcpy(to + size_t(y) * toStride, bitmap->GetBits() + size_t(from) * size_t(stride), rowBytes);
    }
    // Locked because the compressor writes through the raw pointer.
    QQT_HLockHi(compressed);
    SInt32 size = 0;
    UInt8 similarity = 0;
    const OSErr compressedOk = QQT_CompressSequenceFrame(sequence, pixels, &frame, codecFlagUpdatePrevious,
                                                         *compressed, &size, &similarity, nullptr);
    QQT_HUnlock(compressed);
    if (compressedOk != noErr)
        return kVideoFailed;
    const double x = double(videoRange.GetRight().Ticks() - videoRange.GetLeft().Ticks()) * videoScale
        / double(kTicksPerSecond);
    // Rounds to the nearest unit. At a scale of 30000 a range of 294294000 ticks gives x = 1001
    // and (1001 + 1002) >> 1 = 1001; a frame that covers two such periods gets 2002.
    const TimeValue duration = TimeValue((std::llround(x) + std::llround(x + 1)) >> 1);
    // At 255 no sample is written, and anySample makes sure there is an earlier one to extend.
    // With a sample at time 0 of length 1 that repeats twice, the entry is first { 0, 1, 2 } and
    // then { 0, 1, 3 }.
    if (similarity == 255 && anySample) {
        // Equal to the frame before: that one is shown for longer.
        if (!segments.empty() && segments.back().start == lastSampleTime)
            segments.back().newDuration += duration;
        else
            segments.push_back({ lastSampleTime, lastSampleDuration, lastSampleDuration + duration });
        return S_OK;
    }
    TimeValue at = 0;
    // A similarity of 0 marks a key frame; anything else depends on earlier pictures and is
    // flagged as not being a sync sample.
    if (QQT_AddMediaSample(videoMedia, compressed, 0, UInt32(size), duration,
                           reinterpret_cast<SampleDescriptionHandle>(imageDescription), 1,
                           similarity ? mediaSampleNotSync : 0, &at)
        != noErr)
        return kVideoSamplesFailed;
    lastSampleTime = at;
    lastSampleDuration = duration;
    anySample = true;
    return S_OK;
}

// Called by the converter during SoundConverterFillBuffer when it wants input; refCon is the
// Movie. A frame is handed over once, and false tells the converter that there is no more for now.
Boolean CQuickTimeExporter::Movie::Fill(SoundComponentDataPtr* data, void* refCon)
{
    auto* self = static_cast<Movie*>(refCon);
    // Never waits here: the bridge's lock is held while the converter calls.
    if (!self->audio)
        return false;
    const CAudioFrame& frame = *self->audio;
    const CAudioBuffer* buffer = frame.GetBuffer();
    const auto valid = frame.GetValidRange();
    const LONG samples = valid.GetRight() - valid.GetLeft();
    const BYTE* from = buffer ? reinterpret_cast<const BYTE*>(buffer->GetInterleavedData(DWORD(valid.GetLeft())))
                              : nullptr;
    if (!from || samples <= 0) {
        // An empty frame is dropped here; if it were kept, WriteSamples would offer it to the
        // converter again and again.
        self->audio = nullptr;
        return false;
    }
    // QuickTime's 'twos' runs high byte first.
    self->converting16.assign(from, from + size_t(samples) * self->sourceBytesPerFrame);
    for (size_t i = 0; i + 1 < self->converting16.size(); i += 2)
        std::swap(self->converting16[i], self->converting16[i + 1]);
    // The converter reads the bytes after this returns, so they lie in converting16, which stays
    // unchanged until the next call, and not in the frame released below.
    self->sourceFormat.buffer = self->converting16.data();
    self->sourceFormat.sampleCount = samples;
    self->audio = nullptr;
    *data = &self->sourceFormat;
    return true;
}

// Converts what the frame at hand allows and stores the result. If the output buffer fills before
// the frame is asked for, audio stays set and the next turn of WriteSamples comes back with it.
long CQuickTimeExporter::Movie::AddConverted()
{
    QQT_HLock(outputBuffer);
    UInt32 bytes = 0, frames = 0, flags = 0;
    const OSErr filled = QQT_SoundConverterFillBuffer(converter, fill, this, *outputBuffer,
                                                      UInt32(QQT_GetHandleSize(outputBuffer)), &bytes, &frames,
                                                      &flags);
    QQT_HUnlock(outputBuffer);
    if (filled != noErr)
        return kAudioFailed;
    leftover = (flags & kSoundConverterHasLeftOverData) != 0;
    // The converter can take input without giving out a packet yet; that is no failure.
    if (!bytes)
        return S_OK;
    // With a variable rate one media sample is one packet: 3 packets of 1024 give count 3 and
    // duration 1024. Otherwise one media sample is one sound sample: 10 packets of 64 give count
    // 640 and duration 1.
    const TimeValue duration = variableRate ? TimeValue(samplesPerPacket) : 1;
    const SInt32 count = variableRate ? SInt32(frames) : SInt32(samplesPerPacket * frames);
    return QQT_AddMediaSample(soundMedia, outputBuffer, 0, bytes, duration,
                              reinterpret_cast<SampleDescriptionHandle>(soundDescription), count, 0, nullptr)
            == noErr
        ? S_OK
        : kAudioSamplesFailed;
}

long CQuickTimeExporter::Movie::AddAudio()
{
    if (converting)
        return AddConverted();
    Kernel::CPtr<CAudioFrame> current = audio;
    audio = nullptr;
    const CAudioBuffer* buffer = current->GetBuffer();
    const auto valid = current->GetValidRange();
    const LONG samples = valid.GetRight() - valid.GetLeft();
    if (!buffer || samples <= 0)
        return S_OK;
    const size_t bytes = size_t(samples) * bytesPerFrame;
    Handle block = QQT_NewHandle(Size(bytes));
    if (!block)
        return kAudioSamplesFailed;
    // QuickTime's 'twos' runs high byte first.
    const BYTE* from = reinterpret_cast<const BYTE*>(buffer->GetInterleavedData(DWORD(valid.GetLeft())));
    BYTE* to = reinterpret_cast<BYTE*>(*block);
    std::memcpy(to, from, bytes);
    if (sourceFormat.sampleSize == 16)
        for (size_t i = 0; i + 1 < bytes; i += 2)
            std::swap(to[i], to[i + 1]);
    const OSErr added = QQT_AddMediaSample(soundMedia, block, 0, UInt32(bytes), 1,
                                           reinterpret_cast<SampleDescriptionHandle>(soundDescription), samples, 0,
                                           nullptr);
    QQT_DisposeHandle(block);
    return added == noErr ? S_OK : kAudioSamplesFailed;
}

long CQuickTimeExporter::Movie::Flush()
{
    // Set before the work, so that WriteSamples calls this once even when there is nothing to
    // convert.
    flushed = true;
    if (!converting || !converter)
        return S_OK;
    // The sound has ended, so Fill has nothing to give and these calls only drain what the
    // converter still holds.
    while (leftover) {
        const long result = AddConverted();
        if (result != S_OK)
            return result;
    }
    QQT_HLock(outputBuffer);
    UInt32 frames = 0, bytes = 0;
    const OSErr ended = QQT_SoundConverterEndConversion(converter, *outputBuffer, &frames, &bytes);
    QQT_HUnlock(outputBuffer);
    if (ended != noErr)
        return E_FAIL;
    if (!frames)
        return S_OK;
    const TimeValue duration = variableRate ? TimeValue(samplesPerPacket) : 1;
    const SInt32 count = variableRate ? SInt32(frames) : SInt32(samplesPerPacket * frames);
    return QQT_AddMediaSample(soundMedia, outputBuffer, 0, UInt32(frames * bytesPerFrame), duration,
                              reinterpret_cast<SampleDescriptionHandle>(soundDescription), count, 0, nullptr)
            == noErr
        ? S_OK
        : E_FAIL;
}

long CQuickTimeExporter::Movie::WriteSamples()
{
    // A stream the movie does not have counts as finished from the start.
    videoFinished = !videoMedia;
    audioFinished = !soundMedia;
    anySample = false;
    segments.clear();
    for (;;) {
        const bool haveVideo = videoMedia && NextVideo();
        const bool haveAudio = soundMedia && NextAudio();
        // Tested after taking the frames and before the exit below: if an abort ends the taking
        // early, the movie must not pass for complete.
        if (::WaitForSingleObject(owner.GetAbortEvent(), 0) == WAIT_OBJECT_0)
            return E_ABORT;
        // Comes before the exit too; otherwise sound still inside the converter would be lost when
        // both streams have run out.
        if (audioFinished && !flushed && soundMedia) {
            if (Flush() != S_OK)
                return E_FAIL;
        }
        if (!haveVideo && !haveAudio)
            return S_OK;
        // The frame that begins earlier goes first, the sound when both begin together. With one
        // stream left, that one is taken.
        const bool takeAudio = haveAudio && (!haveVideo || audioRange.GetLeft() <= videoRange.GetLeft());
        owner.ReportProgress(takeAudio ? audioRange.GetLeft() : videoRange.GetLeft());
        const long result = takeAudio ? AddAudio() : AddVideo();
        if (result != S_OK)
            return result;
    }
}

long CQuickTimeExporter::Movie::FinishMedia()
{
    if (videoMedia) {
        // The sequence is ended before the media edits are closed, and the media goes into the
        // track only after that, when its full duration is known.
        if (sequence && QQT_CDSequenceEnd(sequence) != noErr)
            return kVideoFailed;
        sequence = 0;
        if (QQT_EndMediaEdits(videoMedia) != noErr)
            return E_FAIL;
        if (QQT_InsertMediaIntoTrack(videoTrack, 0, 0, QQT_GetMediaDuration(videoMedia), Fixed(1 << 16)) != noErr)
            return E_FAIL;
        // From the last: each stretch moves only what follows it.
        for (auto it = segments.rbegin(); it != segments.rend(); ++it)
            if (QQT_ScaleTrackSegment(videoTrack, it->start, it->oldDuration, it->newDuration) != noErr)
                return E_FAIL;
    }
    if (soundMedia) {
        if (QQT_EndMediaEdits(soundMedia) != noErr)
            return E_FAIL;
        if (QQT_InsertMediaIntoTrack(soundTrack, 0, 0, QQT_GetMediaDuration(soundMedia), Fixed(1 << 16)) != noErr)
            return E_FAIL;
    }
    return S_OK;
}

namespace {

// Whether the movie in the file reads any data from another file (or from a
// reference that did not resolve).
bool NeedsOtherFiles(const CString& path)
{
    FSSpec location {};
    SInt16 fileRef = 0;
    // A movie that cannot be opened counts as needing other files.
    if (!QuickTime::FileSpecOf(path, location) || QQT_OpenMovieFile(&location, &fileRef, 1) != noErr)
        return true;
    ::Movie movie = nullptr;
    SInt16 resourceId = 0;
    const OSErr opened = QQT_NewMovieFromFile(&movie, fileRef, &resourceId, nullptr,
                                              newMovieDontResolveDataRefs | newMovieDontAskUnresolvedDataRefs, nullptr);
    bool others = opened == couldNotResolveDataRef;
    if (opened == noErr && movie) {
        for (SInt32 t = 1; t <= QQT_GetMovieTrackCount(movie) && !others; ++t) {
            Media media = QQT_GetTrackMedia(QQT_GetMovieIndTrack(movie, t));
            SInt16 count = 0;
            if (!media || QQT_GetMediaDataRefCount(media, &count) != noErr)
                continue;
            for (SInt16 r = 1; r <= count && !others; ++r) {
                Handle reference = nullptr;
                OSType type = 0;
                SInt32 attributes = 0;
                // Only a reference that points to the file itself and was resolved counts as
                // internal.
                if (QQT_GetMediaDataRef(media, r, &reference, &type, &attributes) == noErr)
                    others = !(attributes & dataRefSelfReference) || (attributes & dataRefWasNotResolved);
                if (reference)
                    QQT_DisposeHandle(reference);
            }
        }
    }
    if (movie)
        QQT_DisposeMovie(movie);
    QQT_CloseMovieFile(fileRef);
    return others;
}

} // namespace

long CQuickTimeExporter::Export()
{
    // A new Movie for each run, so no state of an earlier export remains.
    m_movie = std::make_unique<Movie>(*this);
    Movie& m = *m_movie;
    if (QQT_InitializeQTML(0) != noErr)
        return kNoQuickTime;
    if (QQT_EnterMovies() != noErr) {
        QQT_TerminateQTML();
        return kNoQuickTime;
    }
    m.entered = true;
    CExportOptions* options = GetOptions();
    const CString target = StringOption(options, GO_FileName);
    if (target.GetLength() > 255) {
        m.Leave();
        return kNameTooLong;
    }
    const long kind = LongOption(options, GO_Streaming, 0);
    // What is written: a new file beside the target, and for the kinds that
    // rewrite the movie an intermediate "_data." movie beside it too.
    const QCFileName requested(target);
    CString unique;
    // Process id and tick count make a clash with another export's working file unlikely. The file
    // sits in the target's folder, so the final move is a rename within one volume.
    unique.Format(L"%s.%lu.partial", requested.GetName().GetString(), ::GetCurrentProcessId() ^ ::GetTickCount());
    const CString working = QCFileName(requested.GetPath(), unique, requested.GetExt()).GetPathName();
    CString data;
    if (kind != 0) {
        QCFileName temporary(requested.GetPath(), requested.GetName() + L"_data." + requested.GetExt(), nullptr);
        temporary.MakeUnique();
        data = temporary.GetPathName();
    }
    // Kind 0 writes the final movie directly; the others write the intermediate one first and make
    // the working file from it.
    const CString movieFile = kind == 0 ? working : data;

    long result = S_OK;
    FSSpec location {};
    SInt16 fileRef = 0;
    // From here on a failure only sets result: the later steps test it, and the closing and
    // deleting below still run.
    if (!RecordOfNewFile(movieFile, location))
        result = E_FAIL;
    else if (QQT_CreateMovieFile(&location, FOUR_CHAR_CODE("TVOD"), -2,
                                 SInt32(createMovieFileDeleteCurFile | createMovieFileDontCreateResFile), &fileRef,
                                 &m.movie)
                 != noErr
             || !m.movie)
        result = kNoMovieFile;
    // The order matters: SetupVideo and SetupAudio need the media made by CreateTracks, and
    // FinishMedia needs the samples in place.
    if (result == S_OK)
        result = m.CreateTracks();
    if (result == S_OK)
        result = m.SetupVideo();
    if (result == S_OK)
        result = m.SetupAudio();
    if (result == S_OK)
        result = m.WriteSamples();
    if (result == S_OK)
        result = m.FinishMedia();
    if (result == S_OK) {
        // Writes the movie's description into the file; without it the file would hold samples but
        // no movie.
        SInt16 resourceId = -1;
        if (QQT_AddMovieResource(m.movie, fileRef, &resourceId, nullptr) != noErr)
            result = E_FAIL;
    }
    // Closed after a failure too. An error in closing counts only when nothing failed before, so
    // the first cause is the one returned.
    if (fileRef && QQT_CloseMovieFile(fileRef) != noErr && result == S_OK)
        result = E_FAIL;

    // Flattening copies the samples out of the intermediate movie into one file, so that movie
    // must still be there; it is deleted only at the end.
    if (result == S_OK && (kind == 1 || kind == 2)) {
        FSSpec out {};
        const SInt32 flags = kind == 1 ? 0x41 : 0x61;
        ::Movie flat = RecordOfNewFile(working, out)
            ? QQT_FlattenMovieData(m.movie, flags, &out, FOUR_CHAR_CODE("TVOD"), -2, SInt32(0x80000000))
            : nullptr;
        if (!flat)
            result = E_FAIL;
        else
            QQT_DisposeMovie(flat);
    } else if (result == S_OK && kind == 3) {
        // Without a hint exporter no hinted movie is made: that is a failure.
        ComponentInstance hinter = OpenHintExporter(m_hintSettings);
        FSSpec out {};
        if (!hinter || !RecordOfNewFile(working, out)
            || QQT_ConvertMovieToFile(m.movie, nullptr, &out, MovieFileType, FOUR_CHAR_CODE("TVOD"), -2, nullptr,
                                      SInt32(0x80000008), hinter)
                != noErr)
            result = E_FAIL;
        if (hinter)
            QQT_CloseComponent(hinter);
    }
    // Gives up the movie before the files are moved or deleted, since an open file could block
    // either.
    m.Leave();
    // The last look at the abort, for one that came during flattening or hinting; after this the
    // move goes ahead.
    if (result == S_OK && ::WaitForSingleObject(GetAbortEvent(), 0) == WAIT_OBJECT_0)
        result = E_ABORT;
    // A hinted movie may still read its samples from the intermediate movie.
    const bool keepData = result == S_OK && kind == 3 && NeedsOtherFiles(working);
    if (result == S_OK && !::MoveFileExW(working, target, MOVEFILE_REPLACE_EXISTING))
        result = HRESULT_FROM_WIN32(::GetLastError());
    // Covers a failed move as well; the file under the target's name is not touched.
    if (result != S_OK)
        ::DeleteFileW(working);
    if (!data.IsEmpty() && !keepData)
        ::DeleteFileW(data);
    return result;
}

} // namespace QuarnAV
