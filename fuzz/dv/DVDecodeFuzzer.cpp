// The DV codec's decoding entry on the input as one frame of exactly its
// length, into a full and a half-size picture.
#include <dvcodec.h>

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> frame(data, data + size);
    static std::vector<BYTE> pixels(size_t(720) * 576 * 4);
    const BYTE* p = frame.empty() ? nullptr : frame.data();
    DVCodecDecode(p, DWORD(frame.size()), pixels.data(), 720 * 4, 720, 576, 0, DVCODEC_FOURCC_BGRA, nullptr, 0);
    DVCodecDecode(p, DWORD(frame.size()), pixels.data(), 360 * 4, 360, 288, 0, DVCODEC_FOURCC_BGRA, nullptr, 0);
    return 0;
}
