// Sound for the waveform tests: a 16-bit stereo WAV file of given frames, and
// a slow wave that differs in each channel.
#pragma once

#include <TestSupport/Files.h>

#include <cstdint>
#include <string>
#include <vector>

namespace WaveformTest {

inline void WriteWav(const std::string& path, const std::vector<short>& interleaved)
{
    const auto u32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [](std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = uint32_t(interleaved.size() * 2);
    std::string bytes = "RIFF";
    u32(bytes, 36 + data);
    bytes += "WAVEfmt ";
    u32(bytes, 16);
    u16(bytes, 1);
    u16(bytes, 2);
    u32(bytes, 48000);
    u32(bytes, 48000 * 4);
    u16(bytes, 4);
    u16(bytes, 16);
    bytes += "data";
    u32(bytes, data);
    bytes.append(reinterpret_cast<const char*>(interleaved.data()), data);
    TestSupport::WriteFileBytes(path, bytes);
}

inline std::vector<short> Wave(int frames)
{
    std::vector<short> values;
    for (int k = 0; k < frames; ++k) {
        values.push_back(short(k * 37 % 60001 - 30000));
        values.push_back(short(k * 11 % 20001 - 10000));
    }
    return values;
}

} // namespace WaveformTest
