// Reads the bytes as a shot file: its header, then its shots at a few
// thresholds and gaps.
#include "caches/shots/ShotFile.h"

#include <vnpath.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath()
{
    static const std::string path = "/tmp/fuzz_shots_" + std::to_string(getpid()) + ".sht";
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
        QuarnAV::CShotFile file;
        if (file.Open(VnFromNativePath(InputPath()).c_str(), false)) {
            std::vector<QuarnAV::CTPos> shots;
            for (double threshold : { 0.1, 0.5 })
                for (LONGLONG gap : { LONGLONG(0), LONGLONG(25), LONGLONG(1) << 62 })
                    file.ReadShots(shots, threshold, QuarnAV::CTDur(gap));
        }
    }
    std::remove(InputPath().c_str());
    return 0;
}
