// Media files (MJPEG, DV of both types, PCM, WAV, MPEG-2, Windows Media)
// read through the engine's readers beside the ffmpeg program
// reading the same files in the same run (its times include its start-up,
// which BM_FFmpegStartUpAlone measures apart), and the engine's own DV decoder
// beside FFmpeg's dvvideo decoder on the same frames in this process. Every
// decoding runs on one thread.
#include "ReaderMine.h"

#include "RiffWriter.h"

#include "readers/MinerTypes.h"
#include "readers/dv/DVSoftwareDecoder.h"

#include "engine/bitmaps/Bitmap.h"
#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <BenchPairs.h>

#include <TestSupport/Programs.h>
#include <TestSupport/TempFolder.h>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

namespace {

// Makes a set of media files once with the ffmpeg program, then times pairs of benchmarks over
// them: one side reads a file through a ReaderMine, the other runs ffmpeg on the same file with a
// null output. The paths and the raw DV frames sit in one Files object, which the first call of
// TheFiles builds and the benchmarks share; its made flag decides whether they run. The
// file-reading benchmarks open their file anew in each iteration, so opening and describing it is
// part of the time on both sides. The two DV decoder benchmarks work on frames held in memory
// instead and keep one decoder for the whole loop.
constexpr int kDVFrames = 25;
// The counts serve twice, as -frames:v when a file is made and as the number of frames read back,
// so a reader is asked for frames 0 to count - 1 and none past the end.
constexpr int kMjpegFrames = 50;
constexpr int kMpegFrames = 50;
constexpr int kWmvFrames = 50;

// folder has to stay the first member: members are initialised in the order of declaration, and
// the path initialisers below call it.
struct Files {
    TestSupport::TempFolder folder;
    std::string mjpeg = folder.Native("mjpeg.avi");
    std::string dv = folder.Native("pal.avi");
    std::string raw = folder.Native("pal.dv");
    std::string wav = folder.Native("sound.wav");
    std::string mpeg = folder.Native("movie.mpg");
    std::string wmv = folder.Native("movie.wmv");
    std::string type1 = folder.Native("type1.avi");
    // The DV frames of pal.dv cut apart, 144000 bytes each. They feed both DV decoder benchmarks
    // and the type-1 file.
    std::vector<std::vector<BYTE>> frames;
    bool made = false;

    // The commands are chained with &&, so the first one that fails stops the rest and leaves made
    // false. Order matters: pal.dv is copied out of pal.avi, and type1.avi is built from the
    // frames of pal.dv.
    Files()
    {
        auto run = [](std::vector<std::string> args) { return TestSupport::RunProgram(args) == 0; };
        // The sine source has no end of its own here, so -shortest is what ends the sound with the
        // last video frame. The WAV command has no video to stop it and sets d=10 instead.
        made = run({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25", "-f", "lavfi", "-i",
                     "sine=r=44100", "-frames:v", std::to_string(kMjpegFrames), "-c:v", "mjpeg", "-c:a", "pcm_s16le",
                     "-shortest", mjpeg })
            && run({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=720x576:r=25", "-f", "lavfi", "-i",
                     "sine=r=48000", "-frames:v", std::to_string(kDVFrames), "-c:v", "dvvideo", "-pix_fmt", "yuv420p",
                     "-c:a", "pcm_s16le", "-shortest", dv })
            && run({ "ffmpeg", "-v", "error", "-i", dv, "-map", "0:v", "-c:v", "copy", "-f", "rawvideo", raw })
            && run({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=r=44100:d=10", "-ac", "2", "-c:a",
                     "pcm_s16le", wav });
        // -g 12 and -bf 2 give groups of up to 12 pictures with up to two B pictures in a row, so
        // the reader has to reorder pictures and cannot take each one as a key frame. 50 frames at
        // 25 per second make 2 s.
        made = made
            && run({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=720x576:r=25", "-f", "lavfi", "-i",
                     "sine=r=48000", "-frames:v", std::to_string(kMpegFrames), "-c:v", "mpeg2video", "-b:v", "6M",
                     "-g", "12", "-bf", "2", "-c:a", "mp2", "-shortest", "-f", "vob", mpeg })
            && run({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25", "-f", "lavfi", "-i",
                     "sine=r=44100", "-frames:v", std::to_string(kWmvFrames), "-c:v", "wmv2", "-q:v", "2", "-c:a",
                     "wmav2", "-shortest", "-f", "asf", wmv });
        const std::vector<uint8_t> all = ReaderTest::ReadBytes(raw);
        // A 720 x 576 DV frame of this kind has a fixed size of 144000 bytes, so the raw stream
        // can be cut without parsing. 25 frames are 3600000 bytes, and the last cut starts at
        // 3456000. The condition drops an incomplete tail.
        for (size_t at = 0; at + 144000 <= all.size(); at += 144000)
            frames.emplace_back(all.begin() + long(at), all.begin() + long(at + 144000));
        // A stream with too few or too many frames counts as a failure too. With made true, frames
        // therefore holds exactly 25 entries, and the modulo in the decoder benchmarks never
        // divides by zero.
        made = made && frames.size() == size_t(kDVFrames);
        // "iavs" is the AVI stream type of type-1 DV, where the DV data forms one interleaved
        // stream instead of separate video and sound streams.
        if (made)
            ReaderTest::WriteBytes(type1, ReaderTest::OneStreamAvi("iavs", "dvsd", frames));
    }
};

Files& TheFiles()
{
    // The first call runs all the ffmpeg commands above, later calls only return the reference.
    // When all benchmarks run in the order registered, that first call falls in BM_DVDecoderOurs
    // ahead of its loop, outside the timed part.
    static Files files;
    return files;
}

// The output options go between the input and the null muxer, which throws the decoded data away.
// With { "-map", "0:a" } the command ends in "-i path -map 0:a -f null -". An empty list leaves
// the choice of streams to ffmpeg.
bool FFmpegReads(const std::string& path, const std::vector<std::string>& output)
{
    // -threads stands before -i, which makes it an option of the input and so limits the decoder
    // to one thread.
    std::vector<std::string> args { "ffmpeg", "-v", "error", "-threads", "1", "-i", path };
    args.insert(args.end(), output.begin(), output.end());
    args.insert(args.end(), { "-f", "null", "-" });
    return TestSupport::RunProgram(args) == 0;
}

// Video frames 0 to count - 1 of a file's stream through a new mine.
bool ReadFrames(const std::string& path, int format, int count, int choice = 3)
{
    ReaderTest::ReaderMine mine;
    QuarnAV::CMineOptions options;
    // Set before Formats is called, so that it already holds when the file is described.
    // BM_SoftDVOurs passes 2, the other callers keep 3.
    options.aviProbeMode = choice;
    mine.SetOptions(options);
    Kernel::CPtr<QuarnAV::CMediaFileStreamsInfo> info;
    // Only S_OK passes: another success code such as S_FALSE counts as a failure, and so does a
    // null description.
    if (mine.Formats(CString(path.c_str()), info) != S_OK || !info)
        return false;
    // Takes stream 0 without a search, so the file must have its video first, as mjpeg.avi and
    // pal.avi do.
    const QuarnAV::CVideoStreamInfo video = *info->GetVideoStream(0)->GetVideoFormat(format);
    for (int n = 0; n < count; ++n)
        if (mine.Video(path, video, n).status != S_OK)
            return false;
    return true;
}

// Video frames 0 to count - 1 of the file's first video stream, through a
// new mine; with a miner type, through that reader instead of the one the
// description names.
bool ReadFirstVideo(const std::string& path, int count, QuarnAV::MinerType miner = QuarnAV::MinerType(0))
{
    ReaderTest::ReaderMine mine;
    Kernel::CPtr<QuarnAV::CMediaFileStreamsInfo> info;
    if (mine.Formats(CString(path.c_str()), info) != S_OK || !info)
        return false;
    // Stream numbers run over all streams of the file, whatever their kind. One that yields no
    // video stream is passed over, so the video may stand at any position.
    for (LONG s = 0; s < info->GetFileStreamCount(); ++s) {
        if (!info->GetVideoStream(s))
            continue;
        // A local copy, so that changing the miner type below leaves the description in info as it
        // was.
        QuarnAV::CVideoStreamInfo video = *info->GetVideoStream(s)->GetVideoFormat(0);
        // The value 0 stands for "keep the described reader", so it cannot itself be asked for as
        // a miner type.
        if (miner != QuarnAV::MinerType(0))
            video.SetMinerType(miner);
        for (int n = 0; n < count; ++n)
            if (mine.Video(path, video, n, s).status != S_OK)
                return false;
        // Only the first video stream is read; a second one would be ignored.
        return true;
    }
    return false;
}

// The file's first sound stream, whole.
bool ReadFirstSound(const std::string& path)
{
    ReaderTest::ReaderMine mine;
    Kernel::CPtr<QuarnAV::CMediaFileStreamsInfo> info;
    if (mine.Formats(CString(path.c_str()), info) != S_OK || !info)
        return false;
    for (LONG s = 0; s < info->GetFileStreamCount(); ++s) {
        if (!info->GetAudioStream(s))
            continue;
        const QuarnAV::CAudioStreamInfo audio = *info->GetAudioStream(s)->GetAudioFormat(0);
        std::vector<uint8_t> samples;
        // Asks for the whole stream in one call, from sample 0 for the described sample count.
        // S_OK with no bytes delivered is still a failure, or an empty read would be timed as a
        // fast one.
        return mine.Audio(CString(path.c_str()), audio, 0, audio.GetSampleCount(), samples, s) == S_OK
            && !samples.empty();
    }
    return false;
}

// Reads the sound of a stream whose number the caller knows, without the search of ReadFirstSound:
// 1 in pal.avi, where the sound follows the video, and 0 in the WAV file.
bool ReadSound(const std::string& path, LONG stream)
{
    ReaderTest::ReaderMine mine;
    Kernel::CPtr<QuarnAV::CMediaFileStreamsInfo> info;
    if (mine.Formats(CString(path.c_str()), info) != S_OK || !info)
        return false;
    const QuarnAV::CAudioStreamInfo audio = *info->GetAudioStream(stream)->GetAudioFormat(0);
    std::vector<uint8_t> samples;
    return mine.Audio(CString(path.c_str()), audio, 0, audio.GetSampleCount(), samples, stream) == S_OK
        && !samples.empty();
}

void BM_DVDecoderOurs(benchmark::State& state)
{
    vn::bench::Ours(state, "DV 720 x 576 frame to 24-bit BGR");
    if (!TheFiles().made)
        return state.SkipWithError("ffmpeg could not make the files");
    // Decoder and bitmap are made once, outside the loop, so that only DecodeFrame is timed; each
    // frame overwrites the one before.
    QuarnAV::CDVSoftwareDecoder decoder;
    QuarnAV::CBitmapPtr bitmap;
    QuarnAV::CBitmapAllocator().CreateBitmap(bitmap, 720, 576, Kernel::PixelFormat(1), false,
                                             QuarnAV::OriginType_TopDown);
    size_t n = 0;
    for (auto _ : state) {
        // Goes round the 25 frames for as long as the benchmark runs: n = 24 takes the last frame,
        // n = 25 the first again.
        const auto& frame = TheFiles().frames[n++ % TheFiles().frames.size()];
        if (!decoder.DecodeFrame(frame.data(), frame.size(), *bitmap))
            return state.SkipWithError("a frame failed");
    }
}

void BM_DVDecoderFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, "DV 720 x 576 frame to 24-bit BGR", "FFmpeg dvvideo + swscale");
    if (!TheFiles().made)
        return state.SkipWithError("ffmpeg could not make the files");
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // Has to be set before avcodec_open2, which sets up the decoder's threads from it.
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0)
        return state.SkipWithError("no dvvideo decoder");
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    std::vector<uint8_t> bgr(size_t(720) * 576 * 3);
    // libavcodec may read past the end of a packet and asks for this padding to be zero. The
    // vector starts zeroed and a frame fills only its first 144000 bytes, so the padding stays
    // zero in every iteration.
    std::vector<uint8_t> input(144000 + AV_INPUT_BUFFER_PADDING_SIZE);
    SwsContext* scale = nullptr;
    size_t n = 0;
    for (auto _ : state) {
        const auto& frame = TheFiles().frames[n++ % TheFiles().frames.size()];
        std::copy(frame.begin(), frame.end(), input.begin());
        packet->data = input.data();
        packet->size = int(frame.size());
        avcodec_send_packet(context, packet);
        // A DV frame is coded on its own, so with one thread each packet sent gives its picture at
        // once and no draining is needed.
        if (avcodec_receive_frame(context, picture) < 0)
            return state.SkipWithError("a frame failed");
        // The first iteration passes null and gets a new context; later ones get the same context
        // back while size and format stay the same. Both sizes are 720 x 576, so the call converts
        // the pixel format and leaves the picture size alone.
        scale = sws_getCachedContext(scale, picture->width, picture->height, AVPixelFormat(picture->format), 720, 576,
                                     AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        // BGR24 is packed, so only the first plane is used. A row takes 720 * 3 = 2160 bytes, and
        // 576 rows fill the 1244160 bytes of bgr exactly.
        uint8_t* dst[4] = { bgr.data(), nullptr, nullptr, nullptr };
        int stride[4] = { 720 * 3, 0, 0, 0 };
        sws_scale(scale, picture->data, picture->linesize, 0, picture->height, dst, stride);
        av_frame_unref(picture);
    }
    sws_freeContext(scale);
    av_frame_free(&picture);
    // The packet only borrowed the memory of input, which the vector owns and frees, so the
    // pointer is dropped before the packet goes.
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

// Both benchmarks of a pair pass the same constant, so the two sides carry the same description of
// the work.
const std::string kMjpegWork = "MJPEG AVI, 50 frames of 320 x 240 to BGRA";
const std::string kDVWork = "DV AVI, 25 frames of 720 x 576 to BGRA through the codec library";
const std::string kSoftDVWork = "DV AVI, 25 frames of 720 x 576 to BGR through the engine's decoder";
const std::string kPcmWork = "PCM beside DV in AVI, 1 s of 48 kHz stereo";
const std::string kWavWork = "WAV, 10 s of 44.1 kHz stereo through a reading graph";

void BM_MjpegOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kMjpegWork);
    // made is tested first and || stops there, so no reader is given a file that could not be
    // made.
    for (auto _ : state)
        if (!TheFiles().made || !ReadFrames(TheFiles().mjpeg, 0, kMjpegFrames))
            return state.SkipWithError("the file was not read");
}

void BM_MjpegFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kMjpegWork, "ffmpeg");
    // -map 0:v leaves the file's sound undecoded, since the other side asks for video frames only.
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().mjpeg, { "-map", "0:v", "-pix_fmt", "bgra" }))
            return state.SkipWithError("ffmpeg failed");
}

void BM_DVCodecOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kDVWork);
    for (auto _ : state)
        if (!TheFiles().made || !ReadFrames(TheFiles().dv, 0, kDVFrames))
            return state.SkipWithError("the file was not read");
}

void BM_DVCodecFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kDVWork, "ffmpeg");
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().dv, { "-map", "0:v", "-pix_fmt", "bgra" }))
            return state.SkipWithError("ffmpeg failed");
}

void BM_SoftDVOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kSoftDVWork);
    // The same file as BM_DVCodecOurs, read with aviProbeMode 2 instead of 3.
    for (auto _ : state)
        if (!TheFiles().made || !ReadFrames(TheFiles().dv, 0, kDVFrames, 2))
            return state.SkipWithError("the file was not read");
}

void BM_SoftDVFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kSoftDVWork, "ffmpeg");
    // bgr24 here, where the other DV file runs ask for bgra, to match the 24-bit frames named in
    // the work.
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().dv, { "-map", "0:v", "-pix_fmt", "bgr24" }))
            return state.SkipWithError("ffmpeg failed");
}

void BM_PcmOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kPcmWork);
    for (auto _ : state)
        if (!TheFiles().made || !ReadSound(TheFiles().dv, 1))
            return state.SkipWithError("the sound was not read");
}

void BM_PcmFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kPcmWork, "ffmpeg");
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().dv, { "-map", "0:a" }))
            return state.SkipWithError("ffmpeg failed");
}

void BM_WavOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kWavWork);
    for (auto _ : state)
        if (!TheFiles().made || !ReadSound(TheFiles().wav, 0))
            return state.SkipWithError("the sound was not read");
}

void BM_WavFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kWavWork, "ffmpeg");
    // No -map is needed: the file has a single stream, which ffmpeg picks by itself.
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().wav, {}))
            return state.SkipWithError("ffmpeg failed");
}

const std::string kMpegWork = "MPEG-2 program stream, 50 frames of 720 x 576 to BGRA";
const std::string kMpegSoundWork = "MPEG-2 program stream's Layer II sound, 2 s of 48 kHz stereo";
const std::string kWmvWork = "Windows Media, 50 frames of 320 x 240 WMV2 to BGRA";
const std::string kType1Work = "type-1 DV AVI, 25 frames of 720 x 576 to BGRA through a reading graph";

void BM_MpegOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kMpegWork);
    for (auto _ : state)
        if (!TheFiles().made || !ReadFirstVideo(TheFiles().mpeg, kMpegFrames))
            return state.SkipWithError("the file was not read");
}

void BM_MpegFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kMpegWork, "ffmpeg");
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().mpeg, { "-map", "0:v", "-pix_fmt", "bgra" }))
            return state.SkipWithError("ffmpeg failed");
}

void BM_MpegSoundOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kMpegSoundWork);
    for (auto _ : state)
        if (!TheFiles().made || !ReadFirstSound(TheFiles().mpeg))
            return state.SkipWithError("the sound was not read");
}

void BM_MpegSoundFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kMpegSoundWork, "ffmpeg");
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().mpeg, { "-map", "0:a" }))
            return state.SkipWithError("ffmpeg failed");
}

void BM_WmvOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kWmvWork);
    for (auto _ : state)
        if (!TheFiles().made || !ReadFirstVideo(TheFiles().wmv, kWmvFrames))
            return state.SkipWithError("the file was not read");
}

void BM_WmvFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kWmvWork, "ffmpeg");
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().wmv, { "-map", "0:v", "-pix_fmt", "bgra" }))
            return state.SkipWithError("ffmpeg failed");
}

void BM_Type1GraphOurs(benchmark::State& state)
{
    vn::bench::Ours(state, kType1Work);
    // The forced miner type replaces the reader named in the description, so the time is that of
    // Miner_DirectShow.
    for (auto _ : state)
        if (!TheFiles().made || !ReadFirstVideo(TheFiles().type1, kDVFrames, QuarnAV::Miner_DirectShow))
            return state.SkipWithError("the file was not read");
}

void BM_Type1GraphFFmpeg(benchmark::State& state)
{
    vn::bench::Anchor(state, kType1Work, "ffmpeg");
    for (auto _ : state)
        if (!TheFiles().made || !FFmpegReads(TheFiles().type1, { "-map", "0:v", "-pix_fmt", "bgra" }))
            return state.SkipWithError("ffmpeg failed");
}

// What every ffmpeg run above spends before it reads anything.
void BM_FFmpegStartUpAlone(benchmark::State& state)
{
    // One 8 x 8 picture: 0.04 s at the source's default 25 frames per second. It needs no file, so
    // it runs even where making the files failed.
    for (auto _ : state)
        if (TestSupport::RunProgram({ "ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=s=8x8:d=0.04", "-f",
                                      "null", "-" })
            != 0)
            return state.SkipWithError("ffmpeg failed");
}

} // namespace

BENCHMARK(BM_DVDecoderOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DVDecoderFFmpeg)->Unit(benchmark::kMillisecond);
// From here on real time decides. ffmpeg works in a child process, whose processor time does not
// count as this process's own, so CPU time would show next to nothing for it. The two DV decoder
// benchmarks above do their work in the calling thread and need no such setting.
BENCHMARK(BM_MjpegOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MjpegFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DVCodecOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DVCodecFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftDVOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoftDVFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PcmOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PcmFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WavOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WavFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MpegOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MpegFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MpegSoundOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MpegSoundFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WmvOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WmvFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Type1GraphOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Type1GraphFFmpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpegStartUpAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
