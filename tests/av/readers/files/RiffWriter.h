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

// "avih": 99 frames unless told, the stream count, a 64 x 48 picture.
inline void MainHeader(RiffWriter& w, uint32_t streams, uint32_t totalFrames = 99)
{
    const size_t at = w.Begin("avih");
    for (uint32_t value : { 100000u, 0u, 0u, 0x10u, totalFrames, 0u, streams, 0u, 64u, 48u, 0u, 0u, 0u, 0u })
        w.U32(value);
    w.End(at);
}

// "strh" of 56 bytes at rate / scale frames a second (10 unless told).
inline void StreamHeader(RiffWriter& w, const std::string& type, const std::string& handler, uint32_t length,
                         uint32_t rate = 10, uint32_t scale = 1)
{
    const size_t at = w.Begin("strh");
    w.Code(type);
    w.Code(handler);
    w.U32(0);
    w.U16(0);
    w.U16(0);
    for (uint32_t value : { 0u, scale, rate, 0u, length, 0u, 0xFFFFFFFFu, 0u })
        w.U32(value);
    w.Zeros(8);
    w.End(at);
}

// An AVI of one stream of the frames given: "iavs" (interleaved DV) or "vids", with
// the handler given, and an "idx1" index.
inline std::vector<uint8_t> OneStreamAvi(const std::string& type, const std::string& handler,
                                         const std::vector<std::vector<uint8_t>>& frames)
{
    RiffWriter w;
    const size_t riff = w.Begin("RIFF", "AVI ");
    const size_t hdrl = w.Begin("LIST", "hdrl");
    MainHeader(w, 1, uint32_t(frames.size()));
    const size_t strl = w.Begin("LIST", "strl");
    StreamHeader(w, type, handler, uint32_t(frames.size()), 25, 1);
    const size_t strf = w.Begin("strf");
    if (type == "vids") {
        w.U32(40), w.U32(720), w.U32(576), w.U16(1), w.U16(24), w.Code(handler), w.Zeros(20);
    } else {
        w.Zeros(32);  // a DV format record of no use: the frames say everything
    }
    w.End(strf);
    w.End(strl);
    w.End(hdrl);
    const size_t movi = w.Begin("LIST", "movi");
    std::vector<std::pair<uint32_t, uint32_t>> index;
    for (const auto& frame : frames) {
        index.emplace_back(uint32_t(w.Position() - movi - 8), uint32_t(frame.size()));
        w.Chunk("00dc", frame);
    }
    w.End(movi);
    const size_t idx1 = w.Begin("idx1");
    for (const auto& [offset, size] : index) {
        w.Code("00dc");
        w.U32(0x10);
        w.U32(offset);
        w.U32(size);
    }
    w.End(idx1);
    w.End(riff);
    return w.Bytes();
}

} // namespace ReaderTest
