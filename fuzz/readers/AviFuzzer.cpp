// AVI files from outside: parsed, and every stream's first frames sized and read
// as the readers do; the sanitizers catch any access beyond the mapped file.
#include "readers/avi/AviFile.h"

#include <afx.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string InputPath()
{
    static const std::string path = "/tmp/fuzz_avi_" + std::to_string(getpid()) + ".avi";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = InputPath();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    QuarnAV::CAviFile avi;
    if (avi.Open(CString(path.c_str()))) {
        std::vector<BYTE> buffer(1 << 16);
        for (LONG stream = 0; stream < avi.GetStreamCount() && stream < 16; ++stream) {
            for (LONG frame = 0; frame < 64; ++frame) {
                DWORD frameSize = 0;
                if (!avi.GetFrameSize(stream, frame, frameSize))
                    break;
                avi.ReadFrame(stream, frame, buffer.data(), DWORD(buffer.size()));
            }
        }
        avi.Close();
    }
    std::remove(path.c_str());
    return 0;
}
