// Writes RIFF files for the AVI parser's fixtures: chunks and lists whose sizes are
// filled in when they end, with the positions of what the tests patch or point at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ReaderTest {

class RiffWriter
{
public:
    size_t Position() const { return m_bytes.size(); }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v) { Le(v, 2); }
    void U32(uint32_t v) { Le(v, 4); }
    void U64(uint64_t v) { Le(v, 8); }
    void Code(const std::string& code) { m_bytes.insert(m_bytes.end(), code.begin(), code.begin() + 4); }
    void Raw(const std::vector<uint8_t>& data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }
    void Zeros(size_t n) { m_bytes.resize(m_bytes.size() + n); }

    // Starts a chunk (or a list, with its type) and answers where its header is.
    size_t Begin(const std::string& code, const std::string& listType = {})
    {
        const size_t at = Position();
        Code(code);
        U32(0);
        if (!listType.empty())
            Code(listType);
        return at;
    }
    // Fills in the size and adds the pad byte of an odd size.
    void End(size_t at, bool pad = true)
    {
        const uint32_t size = uint32_t(Position() - at - 8);
        Patch32(at + 4, size);
        if (pad && (size & 1))
            U8(0);
    }
    // A whole chunk; answers where its data starts.
    size_t Chunk(const std::string& code, const std::vector<uint8_t>& data, bool pad = true)
    {
        const size_t at = Begin(code);
        Raw(data);
        End(at, pad);
        return at + 8;
    }
    void Patch32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = uint8_t(v >> (8 * i));
    }
    void Patch64(size_t at, uint64_t v)
    {
        Patch32(at, uint32_t(v));
        Patch32(at + 4, uint32_t(v >> 32));
    }

private:
    void Le(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_bytes.push_back(uint8_t(v >> (8 * i)));
    }

    std::vector<uint8_t> m_bytes;
};

} // namespace ReaderTest
