// Expands the bytes as an imploded stream, read in pieces whose sizes the
// input's first byte chooses; whatever the result, every reference stays
// inside what was written and the output stays bounded by the input.
#include "model/file/Explode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    size_t at = 0, written = 0;
    const Explode::Result result = Explode::Expand(
        [&](unsigned char* buffer, size_t room) {
            const size_t n = std::min({ room, piece, size - at });
            std::copy(data + at, data + at + n, buffer);
            at += n;
            return n;
        },
        [&](const unsigned char*, size_t n) {
            written += n;
            return true;
        });
    // Each reference takes at least eight bits and gives at most 518 bytes.
    if (written > size * 518 + 16)
        std::abort();
    (void)result;
    return 0;
}
