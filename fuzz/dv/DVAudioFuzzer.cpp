// The sound of a DV frame taken out of its audio blocks, on the input as a
// frame of exactly its length and as a frame of each DV size (the input
// repeated to fill it); the sanitizers catch any access beyond the frame or
// the frame's sample buffer.
#include "readers/dv/DVAudio.h"

#include <cstdint>
#include <vector>

using namespace QuarnAV;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<short> samples(2 * DVAudio::MaxFrameSamples);
    DVAudio::FrameSound sound;
    std::vector<BYTE> frame(data, data + size);
    DVAudio::ExtractFrameAudio(frame.empty() ? nullptr : frame.data(), frame.size(), samples.data(), sound);
    if (size == 0)
        return 0;
    for (size_t bytes : { size_t(120000), size_t(144000) }) {
        std::vector<BYTE> whole(bytes);
        for (size_t i = 0; i < bytes; ++i)
            whole[i] = data[i % size];
        DVAudio::ExtractFrameAudio(whole.data(), whole.size(), samples.data(), sound);
    }
    return 0;
}
