/*
 * Expands an imploded stream in one pass, pulling input and pushing output through the caller's
 * two callbacks. Run reads the header, then loops over flag bits: Bits supplies raw bits, Decode
 * turns them into symbols of the fixed tables, and Put stores each byte in a ring that is both the
 * history for back references and the output buffer. Failures in the helpers travel as a thrown
 * Stop, which Run turns into the result code. The state is never reset, so an Expander serves one
 * Run.
 */
#include "model/file/Explode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Explode {

namespace {

constexpr int kMaxBits = 13;
// The largest length the tables can express, 264 + 255 from symbol 15 with its eight extra bits
// set. It marks the end, so the longest real copy is 518.
constexpr int kEndLength = 519;
// Must cover the farthest reference: distance symbol 63 with six extra bits gives 63 * 64 + 63 + 1
// = 4096.
constexpr size_t kWindow = 4096;
constexpr size_t kInput = 4096;

// A prefix code given as how many symbols have each code length, symbols in
// order within a length (codes of one length count up, shorter codes first).
struct Code {
    std::array<short, kMaxBits + 1> count {};
    std::vector<short> symbol;
};

// The tables are kept as pairs (number of symbols, code length), in symbol
// order, as the format defines them.
Code MakeCode(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<int> lengths;
    for (const auto& [n, length] : runs)
        lengths.insert(lengths.end(), n, length);
    Code code;
    for (int length : lengths)
        ++code.count[length];
    // offset[len] is where the symbols of that length start. In LengthCode, one symbol of length 2
    // and three of length 3 give offset[3] = 1 and offset[4] = 4.
    std::array<short, kMaxBits + 2> offset {};
    for (int len = 1; len <= kMaxBits; ++len)
        offset[len + 1] = static_cast<short>(offset[len] + code.count[len]);
    code.symbol.resize(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        code.symbol[offset[lengths[s]]++] = static_cast<short>(s);
    return code;
}

const Code& LengthCode()
{
    static const Code code = MakeCode({ { 1, 2 }, { 3, 3 }, { 3, 4 }, { 4, 5 }, { 3, 6 }, { 2, 7 } });
    return code;
}

const Code& DistanceCode()
{
    static const Code code = MakeCode({ { 1, 2 }, { 2, 4 }, { 4, 5 }, { 15, 6 }, { 26, 7 }, { 16, 8 } });
    return code;
}

// Text-coded literals: code lengths of bytes 0 to 255 (short codes for
// the space and common letters, 13 bits for most bytes above 127). The
// lengths make a complete prefix code.
const Code& LiteralCode()
{
    static const Code code = MakeCode({
        { 1, 11 }, { 8, 12 }, { 1, 8 }, { 1, 7 }, { 2, 12 }, { 1, 7 }, { 12, 12 }, { 1, 13 }, { 5, 12 }, { 1, 4 },
        { 1, 10 }, { 1, 8 }, { 1, 12 }, { 1, 10 }, { 1, 12 }, { 1, 10 }, { 1, 8 }, { 2, 7 }, { 1, 8 }, { 1, 9 },
        { 1, 7 }, { 1, 6 }, { 1, 7 }, { 1, 8 }, { 1, 7 }, { 1, 6 }, { 4, 7 }, { 1, 8 }, { 2, 7 }, { 2, 8 },
        { 1, 12 }, { 1, 11 }, { 1, 7 }, { 1, 9 }, { 1, 11 }, { 1, 12 }, { 1, 6 }, { 1, 7 }, { 2, 6 }, { 1, 5 },
        { 1, 7 }, { 2, 8 }, { 1, 6 }, { 1, 11 }, { 1, 9 }, { 1, 6 }, { 1, 7 }, { 2, 6 }, { 1, 7 }, { 1, 11 },
        { 3, 6 }, { 1, 7 }, { 1, 9 }, { 1, 8 }, { 2, 9 }, { 1, 11 }, { 1, 8 }, { 1, 11 }, { 1, 9 }, { 1, 12 },
        { 1, 8 }, { 1, 12 }, { 1, 5 }, { 3, 6 }, { 1, 5 }, { 3, 6 }, { 1, 5 }, { 1, 11 }, { 1, 7 }, { 1, 5 },
        { 1, 6 }, { 2, 5 }, { 1, 6 }, { 1, 10 }, { 4, 5 }, { 1, 8 }, { 1, 7 }, { 2, 8 }, { 1, 10 }, { 2, 11 },
        { 3, 12 }, { 48, 13 }, { 48, 12 }, { 1, 13 }, { 1, 12 }, { 3, 13 }, { 1, 12 }, { 3, 13 }, { 1, 12 },
        { 4, 13 }, { 1, 12 }, { 3, 13 }, { 3, 12 }, { 11, 13 },
    });
    return code;
}

constexpr short kLengthBase[16] = { 3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264 };
constexpr unsigned char kLengthExtra[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 };

struct Stop {
    Result result;
};

class Expander
{
public:
    Expander(const ReadFn& read, const WriteFn& write) : m_read(read), m_write(write) {}

    Result Run()
    {
        try {
            const int literals = static_cast<int>(Bits(8));
            const int dictionary = static_cast<int>(Bits(8));
            // The dictionary byte is the number of low distance bits, so 4, 5 and 6 reach 1024,
            // 2048 and 4096 bytes back.
            if (literals > 1 || dictionary < 4 || dictionary > 6)
                return BadHeader;
            const bool coded = literals == 1;
            for (;;) {
                if (Bits(1) == 0) {
                    Put(static_cast<unsigned char>(coded ? Decode(LiteralCode()) : Bits(8)));
                    continue;
                }
                const int symbol = Decode(LengthCode());
                const int length = kLengthBase[symbol] + static_cast<int>(Bits(kLengthExtra[symbol]));
                if (length == kEndLength)
                    break;
                // Two-byte copies carry two low distance bits whatever the dictionary, so they
                // reach at most 63 * 4 + 3 + 1 = 256 bytes back.
                const int extra = length == 2 ? 2 : dictionary;
                const size_t distance = (static_cast<size_t>(Decode(DistanceCode())) << extra) + Bits(extra) + 1;
                if (distance > m_written)
                    return Damaged;
                // Goes byte by byte because source and target may overlap: distance 1 repeats the
                // last byte. Put moves m_next, and adding kWindow before subtracting keeps the
                // unsigned index from wrapping.
                for (int i = 0; i < length; ++i)
                    Put(m_window[(m_next + kWindow - distance) % kWindow]);
            }
            Flush();
            return Ok;
        } catch (const Stop& stop) {
            return stop.result;
        }
    }

private:
    int NextByte()
    {
        if (m_inPos == m_inSize) {
            m_inSize = m_read(m_input.data(), m_input.size());
            m_inPos = 0;
            // The end code must come before the input ends, so no more bytes means a cut stream. A
            // count above the buffer size would send reads past m_input.
            if (m_inSize == 0 || m_inSize > m_input.size())
                throw Stop { Truncated };
        }
        return m_input[m_inPos++];
    }

    // Takes n bits, lowest first. Callers ask for at most 8, and n = 0 gives 0 without reading.
    uint32_t Bits(int n)
    {
        while (m_bitCount < n) {
            m_bits |= static_cast<uint32_t>(NextByte()) << m_bitCount;
            m_bitCount += 8;
        }
        const uint32_t value = m_bits & ((1u << n) - 1);
        m_bits >>= n;
        m_bitCount -= n;
        return value;
    }

    // Codes arrive first bit first, each bit inverted.
    int Decode(const Code& code)
    {
        // value is the code read so far, first the lowest code of this length, index the position
        // of its symbol. In LengthCode the bits 1, 1 invert to 00, the first code of length 2, so
        // symbol 0 results.
        int value = 0, first = 0, index = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            value |= static_cast<int>(Bits(1) ^ 1);
            const int count = code.count[len];
            if (value - first < count)
                return code.symbol[index + (value - first)];
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        throw Stop { Damaged };
    }

    void Put(unsigned char byte)
    {
        m_window[m_next++] = byte;
        ++m_written;
        if (m_next == kWindow) {
            Flush();
            m_next = 0;
        }
    }

    void Flush()
    {
        if (m_next > m_flushed && !m_write(m_window.data() + m_flushed, m_next - m_flushed))
            throw Stop { OutputFailed };
        // After a full ring the next output starts at 0, matching the m_next that Put then sets.
        m_flushed = m_next == kWindow ? 0 : m_next;
    }

    const ReadFn& m_read;
    const WriteFn& m_write;
    std::array<unsigned char, kInput> m_input {};
    size_t m_inPos { 0 };
    size_t m_inSize { 0 };
    uint32_t m_bits { 0 };
    int m_bitCount { 0 };
    std::array<unsigned char, kWindow> m_window {};
    size_t m_next { 0 };
    size_t m_flushed { 0 };
    size_t m_written { 0 };
};

} // namespace

Result Expand(const ReadFn& read, const WriteFn& write)
{
    Expander expander(read, write);
    return expander.Run();
}

} // namespace Explode
