// Movies written with the exporter's call sequence through the bridge, as
// the media tools read them back.
#include "BridgeFixture.h"
#include <cmath>
#include <filesystem>

namespace {

// A video frame lasts 0.1 s, so each one goes with 800 sample frames of sound, 3200 bytes in
// 16-bit stereo. ToneBlock and the video time scale in Export both rest on that tenth of a second.
constexpr int kWidth = 80, kHeight = 60, kRate = 8000, kChannels = 2;

struct ExportSpec {
    OSType codec;
    OSType audioCompressor;      // 0: PCM as it comes
    std::vector<int> frames;     // picture number per frame: equal numbers repeat a picture
    // When set, Export writes moviePath first and then flattens it into requested; otherwise
    // requested is not touched.
    bool flatten;
};

// The converter's input, handed over one block per call. The source record is reused and points
// into the blocks, so they must stay in place until the conversion has ended.
struct Audio {
    SoundComponentData source{};
    std::vector<std::vector<unsigned char>> blocks;
    size_t next = 0;
    static Boolean Fill(SoundComponentDataPtr *data, void *refCon)
    {
        auto *a = static_cast<Audio *>(refCon);
        // False tells the converter that the input is at its end; Export's loop reads the same
        // counter to know when to stop.
        if (a->next >= a->blocks.size())
            return false;
        auto &b = a->blocks[a->next++];
        a->source.buffer = b.data();
        // Counts sample frames, not single samples: 3200 bytes / (2 channels * 2 bytes) = 800.
        a->source.sampleCount = SInt32(b.size() / (kChannels * 2));
        *data = &a->source;
        return true;
    }
};

// One 0.1 s block of a 16-bit big-endian stereo tone.
std::vector<unsigned char> ToneBlock(int index)
{
    std::vector<unsigned char> b;
    for (int i = 0; i < kRate / 10; ++i) {
        // Time runs on from block to block, so the tone has no jump at the seams: block 1 starts
        // at sample 800, which is 0.1 s.
        double t = double(index * kRate / 10 + i) / kRate;
        auto v = SInt16(8000 * std::sin(2 * M_PI * 440 * t));
        for (int c = 0; c < kChannels; ++c) {
            // High byte first, as the big-endian format wants. A sample of -2 is 0xFFFE and goes
            // out as FF, FE.
            b.push_back(UInt8(UInt16(v) >> 8));
            b.push_back(UInt8(v));
        }
    }
    return b;
}

// The pixels depend on the picture number alone, so equal numbers give identical frames, which
// Export needs for its repeated pictures.
void Paint(PixMapHandle pm, int picture)
{
    auto *base = reinterpret_cast<unsigned char *>(QQT_GetPixBaseAddr(pm));
    // The top two bits of a pixel map's rowBytes are flags, not part of the row length.
    size_t rowBytes = size_t((*pm)->rowBytes & 0x3FFF);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            unsigned char *p = base + size_t(y) * rowBytes + size_t(x) * 3;
            // Squares of 10 pixels that swap places between even and odd pictures; the shades
            // below tell apart pictures of the same parity.
            bool square = (x / 10 + y / 10 + picture) % 2;
            // Fits a byte up to picture 6, which gives 240; picture 7 would wrap round to 24.
            p[0] = UInt8(square ? 40 * picture : 255);
            p[1] = UInt8(square ? 200 : 20 * picture);
            p[2] = UInt8(x * 3);
        }
}

// A failed check returns from the enclosing function, which must therefore return void. Callers of
// Export look at HasFatalFailure before they go on.
#define CHECK_OK(call) ASSERT_EQ((call), noErr) << #call

// The exporter's sequence at 10 frames per second, sound at 8 kHz stereo.
void Export(const std::string &requested, const std::string &moviePath, const ExportSpec &spec)
{
    FSSpec file;
    // The result is not checked, since a file that does not exist yet is answered with fnfErr
    // although the spec is filled in.
    QQT_NativePathNameToFSSpec(moviePath.c_str(), &file, 0);
    SInt16 ref = 0;
    Movie movie = nullptr;
    CHECK_OK(QQT_CreateMovieFile(&file, FOUR_CHAR_CODE("TVOD"), -2,
                                 SInt32(createMovieFileDeleteCurFile | createMovieFileDontCreateResFile), &ref, &movie));
    ASSERT_NE(movie, nullptr);
    // One unit is 0.1 s. The movie gets the same scale below, so the media times that
    // AddMediaSample returns can be used unchanged as track times when segments are stretched.
    const TimeScale videoScale = 10, frameDuration = 1;
    // Track sizes are 16.16 fixed point, hence the shift. The sound track has no size, and its
    // volume of 256 is 1.0 in 8.8 fixed point.
    Track vtrack = QQT_NewMovieTrack(movie, kWidth << 16, kHeight << 16, 0);
    Media vmedia = QQT_NewTrackMedia(vtrack, VideoMediaType, videoScale, nullptr, HandleDataHandlerSubType);
    ASSERT_NE(vmedia, nullptr);
    QQT_SetMovieTimeScale(movie, videoScale);
    Track strack = QQT_NewMovieTrack(movie, 0, 0, 256);
    // With the sample rate as time scale, a duration in this media is a number of sample frames.
    Media smedia = QQT_NewTrackMedia(strack, SoundMediaType, kRate, nullptr, HandleDataHandlerSubType);
    ASSERT_NE(smedia, nullptr);

    // Video compression into an offscreen world.
    Rect rect{0, 0, kHeight, kWidth};
    GWorldPtr world = nullptr, savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    CHECK_OK(QQT_QTNewGWorld(&world, k24BGRPixelFormat, &rect, nullptr, nullptr, 0));
    // Kept so that the port can be put back before the offscreen world is disposed of.
    QQT_GetGWorld(&savedPort, &savedDevice);
    QQT_SetGWorld(world, nullptr);
    QQT_SetMovieGWorld(movie, world, nullptr);
    PixMapHandle pm = QQT_GetGWorldPixMap(world);
    // Paint writes straight through the base address, which holds only while the pixels are
    // locked.
    ASSERT_TRUE(QQT_LockPixels(pm));
    CHECK_OK(QQT_BeginMediaEdits(vmedia));
    ComponentInstance compressor = QQT_OpenDefaultComponent(compressorComponentType, spec.codec);
    ASSERT_NE(compressor, nullptr);
    CHECK_OK(QQT_ImageCodecInitialize(compressor, nullptr));
    CodecInfo info;
    CHECK_OK(QQT_GetCodecInfo(&info, spec.codec, reinterpret_cast<CodecComponent>(compressor)));
    CodecQ spatial = CodecQ(std::lround(0.75 * 1023));
    // Only a codec that can compress against the previous frame gets a temporal quality and the
    // flag to keep that frame.
    CodecQ temporal = (info.compressFlags & codecInfoDoesTemporal) ? 512 : 0;
    CodecFlags flags = (info.compressFlags & codecInfoDoesTemporal) ? codecFlagUpdatePrevious : 0;
    ImageSequence seq = 0;
    // The size is only a start; CompressSequenceBegin resizes the handle and fills in the
    // description, which AddMediaSample needs for each frame.
    ImageDescriptionHandle desc = reinterpret_cast<ImageDescriptionHandle>(QQT_NewHandle(4));
    CHECK_OK(QQT_CompressSequenceBegin(&seq, pm, nullptr, &rect, &rect, 24, spec.codec,
                                       reinterpret_cast<CompressorComponent>(compressor), spatial, temporal, 20, nullptr,
                                       flags, desc));
    SInt32 maxSize = 0;
    CHECK_OK(QQT_GetMaxCompressionSize(pm, &rect, 0, spatial, spec.codec, reinterpret_cast<CompressorComponent>(compressor), &maxSize));
    // Big enough for the largest frame the codec can make, so one buffer serves the whole
    // sequence.
    Handle compressed = QQT_NewHandle(maxSize);
    ASSERT_NE(compressed, nullptr);

    // Sound: PCM as it comes, or through a converter.
    CHECK_OK(QQT_BeginMediaEdits(smedia));
    Audio audio;
    // The rate is unsigned 16.16: 8000 << 16 here. A rate such as 44100 would not fit a signed
    // 32-bit value.
    audio.source = {128, k16BitBigEndianFormat, kChannels, 16, UnsignedFixed(kRate) << 16, 0, nullptr, 0};
    SoundConverter sc = nullptr;
    // Cleared, because the PCM path leaves the packet fields unset and they must then read as
    // zero.
    Handle soundDesc = QQT_NewHandleClear(sizeof(SoundDescriptionV1));
    auto *sd = reinterpret_cast<SoundDescriptionV1 *>(*soundDesc);
    sd->desc.descSize = sizeof(SoundDescriptionV1);
    sd->desc.version = 1;
    sd->desc.numChannels = kChannels;
    sd->desc.sampleSize = 16;
    sd->desc.sampleRate = audio.source.sampleRate;
    sd->desc.dataFormat = spec.audioCompressor ? spec.audioCompressor : k16BitBigEndianFormat;
    Handle outBuffer = nullptr;
    CompressionInfo ci{};
    if (spec.audioCompressor) {
        SoundComponentData out = audio.source;
        out.format = spec.audioCompressor;
        CHECK_OK(QQT_SoundConverterOpen(&audio.source, &out, &sc));
        Handle wave = nullptr;
        CHECK_OK(QQT_SoundConverterGetInfo(sc, siCompressionParams, &wave));
        // The decoder's parameters travel in the sound description as its wave extension, for the
        // reader of the movie.
        CHECK_OK(QQT_AddSoundDescriptionExtension(reinterpret_cast<SoundDescriptionHandle>(soundDesc), wave, FOUR_CHAR_CODE("wave")));
        QQT_DisposeHandle(wave);
        // Adding the extension grows the handle and may move its block, so the pointer is fetched
        // again before more fields are written.
        sd = reinterpret_cast<SoundDescriptionV1 *>(*soundDesc);
        CHECK_OK(QQT_SoundConverterBeginConversion(sc));
        CHECK_OK(QQT_SoundConverterGetInfo(sc, siCompressionFactor, &ci));
        sd->samplesPerPacket = ci.samplesPerPacket;
        sd->bytesPerPacket = ci.bytesPerPacket;
        sd->bytesPerFrame = ci.bytesPerFrame;
        sd->bytesPerSample = ci.bytesPerSample;
        sd->desc.compressionID = ci.compressionID;
        UInt32 inFrames = 0, inBytes = 0, outBytes = 0;
        // Only the output size is used; the input arrives in ToneBlock's own block size through
        // Audio::Fill.
        CHECK_OK(QQT_SoundConverterGetBufferSizes(sc, 32768, &inFrames, &inBytes, &outBytes));
        outBuffer = QQT_NewHandle(SInt32(outBytes));
    }
    SoundConverterFillBufferDataUPP fill = QQT_NewSoundConverterFillBufferDataUPP(&Audio::Fill);

    // Frames and sound blocks in time order; repeated pictures stretch the sample before.
    TimeValue lastTime = 0, lastDuration = 0;
    // Start, stored duration and wanted duration of each sample shown longer than one frame.
    // Pictures 0, 1, 1, 1, 2, 3, 3, 4, 5, 6 give {1, 1, 3} and {3, 1, 2}.
    std::vector<std::array<TimeValue, 3>> segments;
    size_t blocks = spec.frames.size();
    for (size_t i = 0; i < blocks; ++i)
        audio.blocks.push_back(ToneBlock(int(i)));
    for (size_t i = 0; i < spec.frames.size(); ++i) {
        Paint(pm, spec.frames[i]);
        SInt32 size = 0;
        UInt8 similarity = 0;
        // The compressor writes through the bare pointer, so the block must not move during the
        // call.
        QQT_HLockHi(compressed);
        CHECK_OK(QQT_CompressSequenceFrame(seq, pm, &rect, codecFlagUpdatePrevious, *compressed, &size, &similarity, nullptr));
        QQT_HUnlock(compressed);
        // 255 means the frame equals the one before. Nothing is stored; the last sample is noted
        // for stretching instead.
        if (similarity == 255) {
            // A further repeat of the same picture lengthens the entry already made, so a run of
            // repeats leaves one segment.
            if (!segments.empty() && segments.back()[0] == lastTime)
                segments.back()[2] += frameDuration;
            else
                segments.push_back({lastTime, lastDuration, lastDuration + frameDuration});
        } else {
            // A similarity of 0 marks a key frame; any other value makes the sample depend on
            // earlier ones, and it is flagged as no sync sample. The time returned is where a
            // later repeat finds this sample.
            CHECK_OK(QQT_AddMediaSample(vmedia, compressed, 0, UInt32(size), frameDuration,
                                        reinterpret_cast<SampleDescriptionHandle>(desc), 1,
                                        similarity ? mediaSampleNotSync : 0, &lastTime));
            lastDuration = frameDuration;
        }
        if (!spec.audioCompressor) {
            auto &b = audio.blocks[i];
            Handle h = nullptr;
            CHECK_OK(QQT_PtrToHand(b.data(), &h, SInt32(b.size())));
            // Uncompressed sound is added as 800 samples of duration 1 for each block, which makes
            // ten blocks 8000 units, or one second.
            CHECK_OK(QQT_AddMediaSample(smedia, h, 0, UInt32(b.size()), 1, soundDesc, SInt32(b.size() / (kChannels * 2)), 0, nullptr));
            QQT_DisposeHandle(h);
        }
    }
    if (spec.audioCompressor) {
        // The converter counts its output in packets, while the media wants samples: 10 packets of
        // 64 samples are added as 640.
        auto addOutput = [&](UInt32 bytes, UInt32 frames) {
            // A call may yield no output, and an empty sample must not be added.
            if (bytes) {
                CHECK_OK(QQT_AddMediaSample(smedia, outBuffer, 0, bytes, 1, soundDesc, SInt32(ci.samplesPerPacket * frames), 0, nullptr));
            }
        };
        for (;;) {
            UInt32 bytes = 0, frames = 0, outFlags = 0;
            CHECK_OK(QQT_SoundConverterFillBuffer(sc, fill, &audio, *outBuffer, UInt32(QQT_GetHandleSize(outBuffer)), &bytes, &frames, &outFlags));
            addOutput(bytes, frames);
            // Both conditions are needed: the converter may still hold data after the last block
            // was taken, and blocks may remain when it holds none.
            if (!(outFlags & kSoundConverterHasLeftOverData) && audio.next >= audio.blocks.size())
                break;
        }
        UInt32 frames = 0, bytes = 0;
        // Flushes what the converter still keeps; without this the end of the sound would be lost.
        CHECK_OK(QQT_SoundConverterEndConversion(sc, *outBuffer, &frames, &bytes));
        addOutput(bytes, frames);
    }

    // Finishing the media.
    CHECK_OK(QQT_CDSequenceEnd(seq));
    CHECK_OK(QQT_EndMediaEdits(vmedia));
    // The whole media goes in at time 0 and at rate 1.0, so track times equal media times until
    // the stretching below.
    CHECK_OK(QQT_InsertMediaIntoTrack(vtrack, 0, 0, QQT_GetMediaDuration(vmedia), 0x10000));
    // From last to first, since stretching a segment moves everything after it. Stretching {1, 1,
    // 3} first would shift the sample at 3 to 5. Seven stored units become 7 + 2 + 1 = 10.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it)
        CHECK_OK(QQT_ScaleTrackSegment(vtrack, (*it)[0], (*it)[1], (*it)[2]));
    CHECK_OK(QQT_EndMediaEdits(smedia));
    CHECK_OK(QQT_InsertMediaIntoTrack(strack, 0, 0, QQT_GetMediaDuration(smedia), 0x10000));
    // -1 asks for the movie resource in the data fork, in keeping with the file having been
    // created without a resource file.
    SInt16 resId = -1;
    CHECK_OK(QQT_AddMovieResource(movie, ref, &resId, nullptr));
    CHECK_OK(QQT_CloseMovieFile(ref));
    if (spec.flatten) {
        FSSpec target;
        QQT_NativePathNameToFSSpec(requested.c_str(), &target, 0);
        // Copies the media into the target as well, with the movie resource ahead of the data. The
        // result is a second movie, disposed of apart from the first.
        Movie flat = QQT_FlattenMovieData(movie, flattenAddMovieToDataFork | flattenForceMovieResourceBeforeMovieData,
                                          &target, FOUR_CHAR_CODE("TVOD"), -2, SInt32(createMovieFileDeleteCurFile));
        ASSERT_NE(flat, nullptr);
        QQT_DisposeMovie(flat);
    }

    // Releasing everything.
    QQT_CloseComponent(compressor);
    // The old port comes back first, so that the current port is never a disposed world.
    QQT_SetGWorld(savedPort, savedDevice);
    QQT_DisposeGWorld(world);
    QQT_DisposeHandle(compressed);
    QQT_DisposeHandle(reinterpret_cast<Handle>(desc));
    if (sc)
        QQT_SoundConverterClose(sc);
    QQT_DisposeHandle(soundDesc);
    if (outBuffer)
        QQT_DisposeHandle(outBuffer);
    QQT_DisposeSoundConverterFillBufferDataUPP(fill);
    QQT_DisposeMovie(movie);
}

} // namespace

TEST_F(BridgeTest, ExportedMoviesReadBackWithTheTools)
{
    struct Case {
        ExportSpec spec;
        const char *video, *audio;
        int packets;     // frames stored: repeated pictures add none
    };
    const std::vector<int> pictures{0, 1, 1, 1, 2, 3, 3, 4, 5, 6};   // 10 frames, 7 pictures
    // One case each for PCM as it comes, a flattened movie with converted sound, and a codec with
    // converted sound written directly.
    const Case cases[] = {
        {{FOUR_CHAR_CODE("jpeg"), 0, pictures, false}, "mjpeg", "pcm_s16be", 7},
        {{FOUR_CHAR_CODE("png "), kULawCompression, pictures, true}, "png", "pcm_mulaw", 7},
        {{FOUR_CHAR_CODE("rle "), kIMACompression, pictures, false}, "qtrle", "adpcm_ima_qt", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.video);
        std::string requested = Work(std::string(c.video) + ".mov");
        std::string written = c.spec.flatten ? Work(std::string(c.video) + "_data.mov") : requested;
        Export(requested, written, c.spec);
        if (HasFatalFailure())
            return;
        // The data file goes before the probe, so the flattened movie has to be readable without
        // it.
        if (c.spec.flatten)
            std::filesystem::remove(written);
        auto probe = MovieTools::Probe(requested, m_folder.Root().string());
        EXPECT_EQ(probe["0.codec_name"], c.video);
        EXPECT_EQ(probe["0.width"], std::to_string(kWidth));
        EXPECT_EQ(probe["0.height"], std::to_string(kHeight));
        EXPECT_EQ(probe["0.nb_read_packets"], std::to_string(c.packets));
        // Seven packets still last the full second, which shows that the repeated pictures were
        // stretched.
        EXPECT_NEAR(std::stod(probe["0.duration"]), 1.0, 1e-6);
        EXPECT_EQ(probe["1.codec_name"], c.audio);
        EXPECT_EQ(probe["1.sample_rate"], std::to_string(kRate));
        EXPECT_EQ(probe["1.channels"], std::to_string(kChannels));
        // The tolerance is 80 sample frames, a little more than one 64-sample packet, as converted
        // sound ends on a whole packet.
        EXPECT_NEAR(std::stod(probe["1.duration"]), 1.0, 0.01);
    }
}

// The streaming kind: the movie converted by the hint exporter, then checked
// for data outside itself as the exporter does before deleting its data file.
TEST_F(BridgeTest, HintExporterWritesHintTracksIntoASelfContainedMovie)
{
    std::string data = Work("clip_data.mov"), requested = Work("clip.mov");
    // Four different pictures, so no segment is stretched, and PCM sound; the result is the data
    // file the hint exporter reads.
    Export(requested, data, {FOUR_CHAR_CODE("jpeg"), 0, {0, 1, 2, 3}, false});
    if (HasFatalFailure())
        return;
    OpenedMovie source(data);
    ASSERT_EQ(source.Result(), noErr);
    ComponentDescription hint{MovieExportType, MovieFileType, kHintExporterManufacturer, 0, 0};
    ComponentInstance exporter = QQT_OpenComponent(QQT_FindNextComponent(nullptr, &hint));
    ASSERT_NE(exporter, nullptr);
    QTAtomContainer settings = nullptr;
    // The exporter's own settings are read and handed straight back, which tries both calls
    // without changing the export.
    ASSERT_EQ(QQT_MovieExportGetSettingsAsAtomContainer(exporter, &settings), noErr);
    ASSERT_EQ(QQT_MovieExportSetSettingsFromAtomContainer(exporter, settings), noErr);
    QQT_QTDisposeAtomContainer(settings);
    FSSpec target;
    // The error is expected, and the spec it leaves is still the one the conversion writes to.
    ASSERT_EQ(QQT_NativePathNameToFSSpec(requested.c_str(), &target, 0), fnfErr);   // not there yet
    ASSERT_EQ(QQT_ConvertMovieToFile(source.movie, nullptr, &target, MovieFileType, FOUR_CHAR_CODE("TVOD"), -2, nullptr,
                                     SInt32(0x80000008), exporter),
              noErr);
    QQT_CloseComponent(exporter);
    auto probe = MovieTools::Probe(requested, m_folder.Root().string());
    EXPECT_EQ(probe["0.codec_name"], "mjpeg");
    EXPECT_EQ(probe["1.codec_name"], "pcm_s16be");
    EXPECT_EQ(probe["2.codec_type"], "data");   // the hint track

    SInt16 ref = 0, resId = 0;
    ASSERT_EQ(QQT_OpenMovieFile(&target, &ref, fsRdPerm), noErr);
    Movie hinted = nullptr;
    // Missing data is neither searched for nor asked about, so the attributes checked below show
    // the references as they are stored.
    ASSERT_EQ(QQT_NewMovieFromFile(&hinted, ref, &resId, nullptr, newMovieDontResolveDataRefs | newMovieDontAskUnresolvedDataRefs, nullptr), noErr);
    // Tracks count from 1, and so do the data references of a media.
    for (SInt32 i = 1; i <= QQT_GetMovieTrackCount(hinted); ++i) {
        Media media = QQT_GetTrackMedia(QQT_GetMovieIndTrack(hinted, i));
        SInt16 count = 0;
        ASSERT_EQ(QQT_GetMediaDataRefCount(media, &count), noErr);
        for (SInt16 k = 1; k <= count; ++k) {
            Handle dataRef = nullptr;
            OSType type = 0;
            SInt32 attributes = 0;
            ASSERT_EQ(QQT_GetMediaDataRef(media, k, &dataRef, &type, &attributes), noErr);
            // Each reference of every track, the hint track included, must point into the movie
            // itself; otherwise deleting the data file would break it.
            EXPECT_TRUE(attributes & dataRefSelfReference);
            EXPECT_FALSE(attributes & dataRefWasNotResolved);
            QQT_DisposeHandle(dataRef);
        }
    }
    QQT_DisposeMovie(hinted);
    QQT_CloseMovieFile(ref);
}
