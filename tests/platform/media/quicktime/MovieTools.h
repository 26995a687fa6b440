// Movies made and read by the media tools (ffmpeg, ffprobe) for the tests of
// the QuickTime calls: fixtures and the reference they are checked against.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace MovieTools {

// Runs a tool with its arguments (no shell); its exit code, -1 when it cannot run.
int Run(const std::string &program, const std::vector<std::string> &args);

struct MovieRequest {
    std::string videoCodec = "png";   // ffmpeg's encoder name; empty: no video
    int width = 64, height = 48, frames = 10, rate = 10;
    bool sound = true;                // 8 kHz mono 16-bit big-endian PCM, as long as the video
    int sampleRate = 8000;
    int channels = 1;
};
// Writes a QuickTime movie; false when ffmpeg fails.
bool MakeMovie(const std::string &path, const MovieRequest &movie);

// ffmpeg's decoding of frame 'index' as 32-bit BGRA rows.
std::vector<unsigned char> DecodeFrameBGRA(const std::string &movie, int index, const std::string &work);
// ffmpeg's decoding of the first sound stream as 16-bit little-endian PCM.
std::vector<unsigned char> DecodeSound(const std::string &movie, const std::string &work);
// The streams as ffprobe describes them: "0.codec_name" -> "png", ...
std::map<std::string, std::string> Probe(const std::string &movie, const std::string &work);

std::vector<unsigned char> ReadAll(const std::string &path);
void WriteAll(const std::string &path, const std::vector<unsigned char> &bytes);

} // namespace MovieTools
