/*
 * Decodes an exported movie twice, through the engine's readers and through ffmpeg, and reduces
 * the comparison to a PSNR for a few pictures and an equality flag for the sound. The formats are
 * asked for first, because the stream indexes and descriptions they give drive the later picture
 * and sound requests. Each half stops after the first stream of its kind, to match the 0:v:0 and
 * 0:a:0 that ffmpeg is told to decode.
 */
#include "ReadBack.h"
#include "ExportTestSupport.h"
#include "ReaderMine.h"

#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/VideoStreamInfoArray.h"

#include <algorithm>
#include <vector>

namespace exporttest {

ReadBack ReadBackThroughTheReaders(const std::string &file, int frames, double rate)
{
    ReadBack result;
    ReaderTest::ReaderMine mine;
    Kernel::CPtr<QuarnAV::CMediaFileStreamsInfo> info;
    if (mine.Formats(CString(file.c_str()), info) != S_OK || !info) return result;
    result.described = true;
    // Starts above any real PSNR so that std::min takes the first measured value; it stays 1e9
    // when the file has no video stream.
    result.worstPsnr = 1e9;
    for (LONG s = 0; s < info->GetFileStreamCount(); ++s) {
        if (!info->GetVideoStream(s)) continue;
        // In 32-bit pixels, as the engine asks for frames.
        QuarnAV::CVideoStreamInfo video = *info->GetVideoStream(s)->GetVideoFormat(0);
        video.GetDIBFormat().SetPixelFormat(Kernel::PixelFormat(4));
        // A movie's frames come at its own times: the client's rate numbers them.
        if (video.GetFrameRate() <= 0)
            video.SetFrameRate(rate);
        const std::string all = RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:v:0", "-f", "rawvideo",
                                             "-pix_fmt", "bgra", "-" });
        const size_t bytes = size_t(video.GetDIBFormat().GetWidth()) * size_t(video.GetDIBFormat().GetHeight()) * 4;
        for (int n : { 0, frames / 2, frames - 1 }) {
            ReaderTest::VideoAnswer answer = mine.Video(file, video, n, s);
            // The raw output holds frames back to back, so frame n ends at byte (n + 1) * bytes:
            // at 160x120 a frame is 76800 bytes and frame 5 needs 460800. A frame that either side
            // lacks pins the worst value at 0.
            if (answer.status != S_OK || !answer.frame || bytes == 0 || (n + 1) * bytes > all.size()) {
                result.worstPsnr = 0;
                continue;
            }
            const std::vector<uint8_t> ours = ReaderTest::FramePixels(*answer.frame.Get());
            const std::vector<uint8_t> theirs(all.begin() + long(n * bytes), all.begin() + long((n + 1) * bytes));
            result.worstPsnr = std::min(result.worstPsnr, ReaderTest::PsnrBGR(ours, theirs));
            ++result.framesRead;
        }
        break;
    }
    for (LONG s = 0; s < info->GetFileStreamCount(); ++s) {
        if (!info->GetAudioStream(s)) continue;
        const QuarnAV::CAudioStreamInfo &audio = *info->GetAudioStream(s)->GetAudioFormat(0);
        std::vector<uint8_t> ours;
        const LONG status = mine.Audio(CString(file.c_str()), audio, 0, audio.GetSampleCount(), ours, s);
        const std::string theirs = RunProgram({ "ffmpeg", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le",
                                                "-c:a", "pcm_s16le", "-" });
        result.soundBytes = ours.size();
        // The sizes are compared first because std::equal reads as many bytes of ffmpeg's output
        // as the readers gave.
        result.soundEqual = status == S_OK && ours.size() == theirs.size()
            && std::equal(ours.begin(), ours.end(), reinterpret_cast<const uint8_t *>(theirs.data()));
        break;
    }
    return result;
}

} // namespace exporttest
