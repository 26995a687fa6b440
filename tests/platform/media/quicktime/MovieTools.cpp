/*
 * Drives ffmpeg and ffprobe as child processes to make test movies and to decode or describe them
 * independently of the calls under test. The makers and decoders build an argument list and hand
 * it to Run, which blocks until the tool ends. Decoded frames, sound and stream descriptions
 * travel through a file in the caller's work folder and are read back from there. Those file names
 * are fixed, so a repeated call in the same folder overwrites the earlier output. A tool that
 * fails shows up as false or as an empty result.
 */
#include "MovieTools.h"
#include <fstream>
#include <sstream>
#include <vnprocess.h>
#include <vntext.h>

namespace MovieTools {

int Run(const std::string &program, const std::vector<std::string> &args)
{
    // The program name serves both as the application to start and as argument 0.
    std::vector<std::wstring> argv{VnUtf8ToWide(program)};
    for (const auto &a : args)
        argv.push_back(VnUtf8ToWide(a));
    PROCESS_INFORMATION pi{};
    if (!VnCreateProcess(argv[0].c_str(), argv, &pi))
        return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    // Preset to -1, so that an exit code that cannot be fetched reads as a failure.
    DWORD code = DWORD(-1);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    if (pi.hThread)
        CloseHandle(pi.hThread);
    return int(code);
}

bool MakeMovie(const std::string &path, const MovieRequest &movie)
{
    // The cast comes before the division: 5 frames at a rate of 10 last 0.5 seconds, not 0.
    double seconds = double(movie.frames) / movie.rate;
    // -y overwrites an existing file instead of asking, which would leave Run waiting.
    std::vector<std::string> args{"-v", "error", "-y"};
    if (!movie.videoCodec.empty()) {
        std::ostringstream src;
        src << "testsrc2=size=" << movie.width << "x" << movie.height << ":rate=" << movie.rate;
        args.insert(args.end(), {"-f", "lavfi", "-i", src.str()});
    }
    if (movie.sound) {
        std::ostringstream src;
        src << "sine=frequency=440:sample_rate=" << movie.sampleRate;
        args.insert(args.end(), {"-f", "lavfi", "-i", src.str()});
    }
    // Both generated sources are endless; placed after the inputs, -t limits the output and gives
    // sound and video the same length.
    args.insert(args.end(), {"-t", std::to_string(seconds)});
    if (!movie.videoCodec.empty()) {
        args.insert(args.end(), {"-c:v", movie.videoCodec});
        if (movie.videoCodec == "mjpeg")
            args.insert(args.end(), {"-pix_fmt", "yuvj420p", "-q:v", "3"});
        if (movie.videoCodec == "png")
            args.insert(args.end(), {"-pix_fmt", "rgb24"});
        if (movie.videoCodec == "rawvideo")
            args.insert(args.end(), {"-pix_fmt", "bgra"});
    }
    if (movie.sound)
        args.insert(args.end(), {"-c:a", "pcm_s16be", "-ac", std::to_string(movie.channels)});
    args.insert(args.end(), {"-f", "mov", path});
    return Run("ffmpeg", args) == 0;
}

std::vector<unsigned char> DecodeFrameBGRA(const std::string &movie, int index, const std::string &work)
{
    std::string out = work + "/frame" + std::to_string(index) + ".bgra";
    // The comma is escaped because ffmpeg would otherwise take it as the start of another filter.
    // No shell is involved, so a single backslash reaches it. n counts frames from 0.
    if (Run("ffmpeg", {"-v", "error", "-y", "-i", movie, "-map", "0:v:0", "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                       "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", out}) != 0)
        return {};
    return ReadAll(out);
}

std::vector<unsigned char> DecodeSound(const std::string &movie, const std::string &work)
{
    std::string out = work + "/sound.s16le";
    if (Run("ffmpeg", {"-v", "error", "-y", "-i", movie, "-map", "0:a:0", "-f", "s16le", "-acodec", "pcm_s16le", out}) != 0)
        return {};
    return ReadAll(out);
}

std::map<std::string, std::string> Probe(const std::string &movie, const std::string &work)
{
    std::string out = work + "/probe.txt";
    std::map<std::string, std::string> result;
    if (Run("ffprobe", {"-v", "error", "-count_packets", "-show_entries",
                        "stream=index,codec_name,codec_type,width,height,nb_frames,nb_read_packets,duration,sample_rate,channels",
                        "-of", "flat", "-o", out, movie}) != 0)
        return result;
    std::ifstream in(out);
    std::string line;
    // streams.stream.0.codec_name="png"
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos || line.rfind("streams.stream.", 0) != 0)
            continue;
        // 15 is the length of "streams.stream.", so the sample line above, with its '=' at 27,
        // yields the 12 characters "0.codec_name".
        std::string key = line.substr(15, eq - 15), value = line.substr(eq + 1);
        // ffprobe quotes text but not numbers; both are stored bare.
        if (value.size() >= 2 && value.front() == '"')
            value = value.substr(1, value.size() - 2);
        result[key] = value;
    }
    return result;
}

std::vector<unsigned char> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace MovieTools
