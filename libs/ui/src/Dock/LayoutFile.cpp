/*
 * Converts a dock layout to and from a compact binary form with a check sum. Write puts out a
 * header and then the fields and frames with their sheds, and fills in the length and sum at the
 * end. Read takes the values in the same order and refuses the data at the first one out of range.
 * A change to the order or width of a value must therefore be made on both sides.
 */
#include "LayoutFile.h"

#include <array>
#include <cstring>
#include <string>

namespace QUI::Dock::LayoutFile {

namespace {

constexpr char kMagic[8] = { 'Q', 'U', 'I', 'D', 'O', 'C', 'K', 0 };
// These limits bound the vectors that Read sizes from counts in the data, so a wild count can't
// claim much memory.
constexpr unsigned kMaxFields = 16;
constexpr unsigned kMaxSheds = 64;
constexpr unsigned kMaxPanes = 64;
constexpr unsigned kMaxFrames = 64;
constexpr unsigned kMaxName = 128;
constexpr int kMaxExtent = 10000;
constexpr int kMaxCoordinate = 100000;
// A field flag outside this mask makes Read refuse the layout, so a new flag must be added here as
// well.
constexpr unsigned kFieldFlagsKnown = 0x100F;

// Reads little-endian values from a buffer it doesn't own. The position must not pass the end, or
// the subtractions in U16 and U32 would wrap round; Skip doesn't check this, so its caller has to.
class Reader
{
public:
    Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool U16(unsigned& value)
    {
        if (m_size - m_at < 2)
            return false;
        // Put together byte by byte, which works at any alignment: the bytes 34 12 in hex give
        // 0x1234.
        value = m_data[m_at] | unsigned(m_data[m_at + 1]) << 8;
        m_at += 2;
        return true;
    }
    bool U32(unsigned& value)
    {
        if (m_size - m_at < 4)
            return false;
        value = m_data[m_at] | unsigned(m_data[m_at + 1]) << 8 | unsigned(m_data[m_at + 2]) << 16 |
                unsigned(m_data[m_at + 3]) << 24;
        m_at += 4;
        return true;
    }
    // The value is stored even when it is out of range, so callers must drop it on a false return.
    bool I32(int& value, int low, int high)
    {
        unsigned raw = 0;
        if (!U32(raw))
            return false;
        value = static_cast<int>(raw);
        return value >= low && value <= high;
    }
    bool Count(unsigned& value, unsigned high) { return U32(value) && value <= high; }
    bool AtEnd() const { return m_at == m_size; }
    void Skip(size_t bytes) { m_at += bytes; }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_at { 0 };
};

bool ReadShed(Reader& in, ShedRecord& shed)
{
    int expanded = 0;
    unsigned count = 0;
    // The count is read ahead of front because it sets the range: with 3 panes, front may be -1 to
    // 2. A shed without panes is refused.
    if (!in.I32(shed.size, 0, kMaxExtent) || !in.I32(shed.best.cx, 0, kMaxExtent) ||
        !in.I32(shed.best.cy, 0, kMaxExtent) || !in.I32(expanded, 0, 1) || !in.Count(count, kMaxPanes) ||
        count == 0 || !in.I32(shed.front, -1, static_cast<int>(count) - 1))
        return false;
    shed.expanded = expanded != 0;
    shed.panes.resize(count);
    for (PaneRecord& pane : shed.panes) {
        unsigned length = 0, flags = 0;
        if (!in.U16(length) || length == 0 || length > kMaxName)
            return false;
        std::wstring name;
        for (unsigned i = 0; i < length; ++i) {
            unsigned unit = 0;
            // Refuses control characters and surrogates. This also rules out a zero, which would
            // cut the name short when it is copied through c_str below.
            if (!in.U16(unit) || unit < 0x20 || (unit >= 0xD800 && unit <= 0xDFFF))
                return false;
            name.push_back(static_cast<wchar_t>(unit));
        }
        if (!in.U32(flags) || (flags & ~3u) != 0)
            return false;
        pane.key = name.c_str();
        pane.visible = (flags & 1) != 0;
        pane.remembered = (flags & 2) != 0;
    }
    return true;
}

// Appends values in the byte order Reader expects and checks no limits; keeping values in range is
// up to whoever fills the records.
class Writer
{
public:
    void U16(unsigned value)
    {
        m_bytes.push_back(BYTE(value));
        m_bytes.push_back(BYTE(value >> 8));
    }
    void U32(unsigned value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(BYTE(value >> shift));
    }
    void I32(int value) { U32(static_cast<unsigned>(value)); }
    std::vector<BYTE>& Bytes() { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

// Must put out the values in the order ReadShed takes them, with the pane count ahead of front.
void WriteShed(Writer& out, const ShedRecord& shed)
{
    out.I32(shed.size);
    out.I32(shed.best.cx);
    out.I32(shed.best.cy);
    out.I32(shed.expanded ? 1 : 0);
    out.U32(static_cast<unsigned>(shed.panes.size()));
    out.I32(shed.front);
    for (const PaneRecord& pane : shed.panes) {
        const int length = pane.key.GetLength();
        out.U16(static_cast<unsigned>(length));
        for (int i = 0; i < length; ++i)
            out.U16(static_cast<unsigned>(pane.key[i]) & 0xFFFF);
        // Bit 0 is visible and bit 1 is remembered, so a hidden pane remembered as visible gives
        // 2.
        out.U32((pane.visible ? 1u : 0u) | (pane.remembered ? 2u : 0u));
    }
}

} // namespace

// The common CRC-32, taken a byte at a time through a table that is built on the first call. Empty
// input gives 0.
DWORD CheckSum(const BYTE* data, size_t size)
{
    static const std::array<DWORD, 256> table = [] {
        std::array<DWORD, 256> t {};
        for (DWORD n = 0; n < 256; ++n) {
            DWORD c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    DWORD crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool Read(const BYTE* data, size_t size, Layout& layout)
{
    // The size is tested before the signature is compared, so memcmp can't run past a short
    // buffer. The extra 8 bytes are the farm flags and the field count.
    if (!data || size < kHeaderSize + 8 || size > kMaxFileSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    Reader in(data, size);
    in.Skip(sizeof kMagic);
    unsigned version = 0, length = 0, sum = 0;
    // The stored length must equal the size given, which catches data cut short or extended before
    // the sum is worked out. The sum covers what follows the header.
    if (!in.U32(version) || version == 0 || version > kVersion || !in.U32(length) || length != size ||
        !in.U32(sum) || sum != CheckSum(data + kHeaderSize, size - kHeaderSize))
        return false;
    // Filled apart from layout, so the caller's copy is unchanged unless the whole data is
    // accepted.
    Layout read;
    unsigned fields = 0;
    if (!in.U32(read.farmFlags) || (read.farmFlags & ~1u) != 0 || !in.Count(fields, kMaxFields) || fields == 0)
        return false;
    read.fields.resize(fields);
    for (FieldRecord& field : read.fields) {
        unsigned sheds = 0;
        // The low four bits hold the edge as a number from 1 to 4, not as separate flags.
        if (!in.U32(field.flags) || (field.flags & ~kFieldFlagsKnown) != 0 || (field.flags & 0xF) < 1 ||
            (field.flags & 0xF) > 4 || !in.I32(field.height, 0, kMaxExtent) || !in.Count(sheds, kMaxSheds))
            return false;
        field.sheds.resize(sheds);
        for (ShedRecord& shed : field.sheds)
            if (!ReadShed(in, shed))
                return false;
    }
    unsigned frames = 0;
    if (!in.Count(frames, kMaxFrames))
        return false;
    read.frames.resize(frames);
    for (FrameRecord& frame : read.frames) {
        int left = 0, top = 0, width = 0, height = 0;
        if (!in.I32(left, -kMaxCoordinate, kMaxCoordinate) || !in.I32(top, -kMaxCoordinate, kMaxCoordinate) ||
            !in.I32(width, 1, kMaxExtent) || !in.I32(height, 1, kMaxExtent) || !ReadShed(in, frame.shed))
            return false;
        // Stored as a corner and a size, so a rectangle can't come out reversed. With the limits
        // above, the sums stay far inside an int.
        frame.rect = CRect(left, top, left + width, top + height);
    }
    // Bytes left over mean the counts don't match the data, so it is refused.
    if (!in.AtEnd())
        return false;
    layout = std::move(read);
    return true;
}

std::vector<BYTE> Write(const Layout& layout)
{
    Writer out;
    for (char c : kMagic)
        out.Bytes().push_back(static_cast<BYTE>(c));
    out.U32(kVersion);
    out.U32(0);  // length and check sum, filled in below
    out.U32(0);
    out.U32(layout.farmFlags);
    out.U32(static_cast<unsigned>(layout.fields.size()));
    for (const FieldRecord& field : layout.fields) {
        out.U32(field.flags);
        out.I32(field.height);
        out.U32(static_cast<unsigned>(field.sheds.size()));
        for (const ShedRecord& shed : field.sheds)
            WriteShed(out, shed);
    }
    out.U32(static_cast<unsigned>(layout.frames.size()));
    for (const FrameRecord& frame : layout.frames) {
        out.I32(frame.rect.left);
        out.I32(frame.rect.top);
        out.I32(frame.rect.Width());
        out.I32(frame.rect.Height());
        WriteShed(out, frame.shed);
    }
    std::vector<BYTE>& bytes = out.Bytes();
    // Overwrites four bytes already written, in the same little-endian order as U32.
    const auto put = [&bytes](size_t at, DWORD value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = BYTE(value >> (8 * i));
    };
    // The signature takes bytes 0 to 7 and the version 8 to 11, so the length lies at 12 and the
    // sum at 16.
    put(12, static_cast<DWORD>(bytes.size()));
    // The header is not part of the sum, so filling in the length doesn't affect it.
    put(16, CheckSum(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize));
    return bytes;
}

} // namespace QUI::Dock::LayoutFile
