// Seeds for the DV reader target: a 525/60 and a 625/50 frame with their
// video and audio packs, and a format block, written into the folder given.
#include "engine/formats/PCMFormat.h"
#include "engine/formats/VideoStreamInfo.h"
#include "readers/dv/DVUtils.h"

#include <fstream>
#include <string>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DVUtils;

namespace {

// The stream is a temporary, so it flushes and closes at the end of the statement. Binary mode
// keeps bytes equal to a newline from being translated.
void Write(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<BYTE> Frame(bool is50Hz, bool wide, LONG rate, int samples)
{
    // The 0xFF fill comes first, because the packs then overwrite only their own places in it.
    std::vector<BYTE> frame(is50Hz ? FrameBytes50Hz : FrameBytes60Hz, 0xFF);
    // The system changes only bit 0x20 of the fourth byte, 0xE0 against 0xC0.
    const BYTE source[5] = { 0x60, 0xFF, 0xFF, BYTE(is50Hz ? 0xE0 : 0xC0), 0xFF };
    const BYTE control[5] = { 0x61, 0x3F, BYTE(wide ? 0xCA : 0xC8), 0xFC, 0xFF };
    std::copy(source, source + 5, frame.begin() + 448);
    // This pack follows directly on the first, which fills bytes 448 to 452.
    std::copy(control, control + 5, frame.begin() + 453);
    WriteAudioPacks(frame.data(), frame.size(), is50Hz, CPCMFormat(rate, 16, 2), samples);
    return frame;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    // At 30000/1001 frames a second, 48000 Hz gives 1601.6 samples a frame, hence 1602; at 25
    // frames, 32000 Hz gives exactly 1280.
    Write(folder + "/seed_525.dv", Frame(false, false, 48000, 1602));
    Write(folder + "/seed_625_wide.dv", Frame(true, true, 32000, 1280));
    CVideoStreamInfo video;
    // The rate must be set before BuildFormatRecord, which takes the video description as input.
    video.SetFrameRate(25.0);
    DVINFO record {};
    BuildFormatRecord(record, CPCMFormat(48000, 16, 2), video);
    std::vector<BYTE> block(FormatRecordBytes);
    StoreFormatRecord(record, block.data(), block.size());
    Write(folder + "/seed_record.bin", block);
    return 0;
}
