// Imploded streams for tests, as a catalogue folder's wizard files hold
// them before the program expands them: binary literals and a 1 KB
// dictionary, literals only, as the published format allows.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestSupport {

// The whole of bytes, imploded; cut short (half its bytes) when asked.
inline std::vector<char> ImplodeLiterals(const std::string& bytes, bool cut = false)
{
    std::vector<char> out;
    int count = 0;
    // Bits packed first bit lowest.
    auto put = [&](unsigned value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (count % 8 == 0)
                out.push_back(0);
            if ((value >> i) & 1)
                out.back() = static_cast<char>(out.back() | (1 << (count % 8)));
            ++count;
        }
    };
    put(0, 8);  // literals sent as bytes
    put(4, 8);  // 1 KB dictionary
    for (unsigned char c : bytes) {
        put(0, 1);
        put(c, 8);
    }
    // The end code: a reference of length 519 (the last length code, seven
    // zero bits, with all eight extra bits set).
    put(1, 1);
    put(0, 7);
    put(0xFF, 8);
    if (cut)
        out.resize(out.size() / 2);
    return out;
}

// Implodes the file at from into a new file at to; false when either fails.
inline bool ImplodeFile(const std::string& from, const std::string& to, bool cut = false)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::vector<char> packed = ImplodeLiterals(bytes, cut);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    return static_cast<bool>(out.flush());
}

} // namespace TestSupport
