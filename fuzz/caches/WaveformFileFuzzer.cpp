// Reads the bytes as a waveform file: its header, the peaks of every level
// at the start, middle and end, and tiles at several scales.
#include "caches/waveforms/Waveform.h"
#include "caches/waveforms/WaveformFile.h"

#include <vnpath.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The process id keeps fuzzers running side by side from overwriting each other's file.
const std::string& InputPath()
{
    static const std::string path = "/tmp/fuzz_waveform_" + std::to_string(getpid()) + ".mwf";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FILE* f = std::fopen(InputPath().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        // The scope closes the waveform file before it is removed.
        QuarnAV::CWaveformFile file;
        if (file.Open(VnFromNativePath(InputPath()).c_str(), false)) {
            // Two shorts for each entry of a page, room for a full page of peaks.
            short block[2 * QuarnAV::CWaveformFile::kPageEntries];
            QuarnAV::CTRange range;
            // Comes from the input's header. With a total of 0 the last position tried below is
            // -1, so reads outside the range are covered too.
            const LONGLONG total = file.GetTotalFrames();
            for (int level = 0; level < file.GetLevelCount(); ++level)
                for (int channel = 0; channel < file.GetChannelCount(); ++channel)
                    for (LONGLONG at : { LONGLONG(0), total / 2, total - 1 })
                        file.ReadPeaks(file.GetLevelSize(level), channel, at, block, range);
            Kernel::CPtr<QuarnAV::CWaveform> tile;
            // The second start lies five tiles' steps before the end: 1,000,000 frames at scale
            // 3000 give 333 - 5 = 328. At scale 1e9 the same total gives -5, a start before the
            // beginning.
            for (double scale : { 256.5, 3000.0, 70000.0, 1e9 })
                for (LONGLONG first : { LONGLONG(0), LONGLONG(double(total) / scale) - 5 })
                    file.CreatePeakWaveform(0, scale, first, 64, tile);
        }
    }
    std::remove(InputPath().c_str());
    return 0;
}
