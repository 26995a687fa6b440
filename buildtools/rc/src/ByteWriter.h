// Little-endian builder for resource bytes.
#pragma once

#include "Resource.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Vnrc {

// Multi-byte values are split low byte first, all the way down to U8, so the output does not
// depend on the host's byte order.
class ByteWriter {
public:
    void U8(uint8_t v) { m_data.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    // UTF-16 text followed by its terminating zero.
    void Text(std::u16string_view s)
    {
        for (char16_t c : s) U16(c);
        U16(0);
    }
    // The "sz_Or_Ord" field of templates: 0xFFFF and an ordinal, or text.
    void NameOrOrdinal(const ResourceId &id)
    {
        if (id.isName) {
            Text(id.name);
        } else {
            U16(0xFFFF);
            U16(id.number);
        }
    }
    void Bytes(const uint8_t *p, size_t n) { m_data.insert(m_data.end(), p, p + n); }
    void Bytes(const std::vector<uint8_t> &v) { m_data.insert(m_data.end(), v.begin(), v.end()); }
    // Pads with zeros to a multiple of n, counted from the start of this buffer: 30 bytes with n =
    // 4 become 32. n must not be 0.
    void Align(size_t n)
    {
        while (m_data.size() % n) m_data.push_back(0);
    }
    // Overwrites two bytes already written and never grows the buffer, so at + 1 must be below
    // Size().
    void PatchU16(size_t at, uint16_t v)
    {
        m_data[at] = static_cast<uint8_t>(v);
        m_data[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    size_t Size() const { return m_data.size(); }
    std::vector<uint8_t> &Data() { return m_data; }
    // Moves the buffer out, so take it last.
    std::vector<uint8_t> Take() { return std::move(m_data); }

private:
    std::vector<uint8_t> m_data;
};

} // namespace Vnrc
