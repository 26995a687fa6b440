// Readers of the resource layouts (vnresformat.h).
#include <vnresformat.h>
#include <vntext.h>

namespace VnResFormat {
namespace {

// Reads little-endian fields and fails softly past the end.
class Reader {
public:
    // Null data is treated as size 0, so the first read fails instead of dereferencing the
    // pointer. The reader does not own the bytes; they must outlive it.
    Reader(const void *data, size_t size) : m_p(static_cast<const unsigned char *>(data)), m_size(data ? size : 0) {}

    // Failure is sticky: once a read fails this stays false. Failed reads return zeros or empty
    // values, so parsers can read a group of fields and check once before using them.
    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t left() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }

    BYTE U8()
    {
        if (!Need(1)) return 0;
        return m_p[m_pos++];
    }
    WORD U16()
    {
        if (!Need(2)) return 0;
        WORD v = static_cast<WORD>(m_p[m_pos] | (m_p[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    DWORD U32()
    {
        // Two separate statements fix the order of the reads; inside a single expression the
        // compiler could evaluate the high half first.
        WORD lo = U16();
        WORD hi = U16();
        return lo | (static_cast<DWORD>(hi) << 16);
    }
    short I16() { return static_cast<short>(U16()); }
    void Align(size_t n)
    {
        // Rounds up relative to the start of the data, not to the memory address: with n = 4,
        // position 5 becomes 8 and 8 stays 8. Running past the end is not a failure here; the next
        // read decides that.
        size_t target = (m_pos + n - 1) / n * n;
        if (target > m_size) {
            m_pos = m_size; // padding after the last item may be missing
            return;
        }
        m_pos = target;
    }
    std::wstring Text()
    {
        size_t start = m_pos;
        while (m_pos + 2 <= m_size && (m_p[m_pos] | m_p[m_pos + 1])) m_pos += 2;
        // The loop stops either at a zero word or with fewer than two bytes left. The second case
        // means the terminator is missing, which is a failure even if characters were read.
        if (m_pos + 2 > m_size) {
            m_ok = false;
            return std::wstring();
        }
        std::wstring s = VnUtf16LeToWide(m_p + start, (m_pos - start) / 2);
        m_pos += 2;
        return s;
    }
    VnRes::NameOrOrdinal NameOrOrdinal()
    {
        VnRes::NameOrOrdinal n;
        if (!Need(2)) return n;
        // Peeks without advancing, because a word other than 0xFFFF is already the first character
        // of the text. A zero word therefore reads as an empty string and consumes two bytes.
        WORD first = static_cast<WORD>(m_p[m_pos] | (m_p[m_pos + 1] << 8));
        if (first == 0xFFFF) {
            m_pos += 2;
            n.isOrdinal = true;
            n.ordinal = U16();
        } else {
            n.text = Text();
        }
        return n;
    }
    std::vector<BYTE> Bytes(size_t n)
    {
        // Checking before the vector is built keeps a bogus length from causing a large
        // allocation. A length of 0 passes and gives an empty vector unless an earlier read
        // failed.
        if (!Need(n)) return {};
        std::vector<BYTE> v(m_p + m_pos, m_p + m_pos + n);
        m_pos += n;
        return v;
    }

private:
    bool Need(size_t n)
    {
        // m_pos never exceeds m_size, so the subtraction cannot wrap. Comparing the remainder with
        // n, rather than m_pos + n with the size, also avoids overflow for a large n.
        if (!m_ok || m_size - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }

    const unsigned char *m_p;
    size_t m_size;
    size_t m_pos { 0 };
    bool m_ok { true };
};

constexpr DWORD kDsSetFont = 0x40;
constexpr WORD kMfPopup = 0x10, kMfEnd = 0x80, kMfSeparator = 0x800;
constexpr DWORD kMftSeparator = 0x800;

// Reads one menu level; a popup's children follow it directly and are read by recursion. The depth
// limit bounds the stack that nested data can use.
bool ClassicMenuItems(Reader &r, std::vector<VnRes::MenuItem> &out, int depth)
{
    if (depth > 64) return false;
    for (;;) {
        VnRes::MenuItem item;
        WORD flags = r.U16();
        if (!r.ok()) return false;
        // The end bit only marks the last item of a level, so it is kept out of the item's type
        // and tested from flags instead.
        item.type = flags & static_cast<WORD>(~kMfEnd);
        if (flags & kMfPopup) {
            item.popup = true;
            item.type &= static_cast<WORD>(~kMfPopup);
            item.text = r.Text();
            // A classic popup stores no id, so its text comes right after the flags. The children
            // must be consumed here, since the next sibling starts where they end.
            if (!r.ok() || !ClassicMenuItems(r, item.children, depth + 1)) return false;
        } else {
            item.id = r.U16();
            item.text = r.Text();
            if (!r.ok()) return false;
            item.separator = (item.id == 0 && item.text.empty()) || (item.type & kMfSeparator);
        }
        out.push_back(std::move(item));
        // Tested after the recursion, because a popup that is last in its level still has children
        // behind it. flags belongs to this level, so the children's end marks do not affect it.
        if (flags & kMfEnd) return true;
        if (r.AtEnd()) return false;
    }
}

bool ExtendedMenuItems(Reader &r, std::vector<VnRes::MenuItem> &out, int depth)
{
    if (depth > 64) return false;
    for (;;) {
        // Each extended item starts on a 4-byte boundary, while the text before it can end on any
        // even offset.
        r.Align(4);
        VnRes::MenuItem item;
        item.type = r.U32();
        item.state = r.U32();
        item.id = r.U32();
        WORD resInfo = r.U16();
        item.text = r.Text();
        // The padding comes before the help id and the children, so it has to be skipped before
        // either is read.
        r.Align(4);
        if (!r.ok()) return false;
        item.separator = (item.type & kMftSeparator) != 0;
        if (resInfo & 0x01) {
            item.popup = true;
            item.helpId = r.U32();
            if (!r.ok() || !ExtendedMenuItems(r, item.children, depth + 1)) return false;
        }
        out.push_back(std::move(item));
        if (resInfo & kMfEnd) return true;
        if (r.AtEnd()) return false;
    }
}

} // namespace
} // namespace VnResFormat

namespace VnRes {

bool ParseDialogTemplate(const void *data, size_t size, DialogTemplate &out)
{
    VnResFormat::Reader r(data, size);
    out = DialogTemplate {};
    WORD first = r.U16();
    WORD second = r.U16();
    // The extended form is recognised by the words 1 and 0xFFFF. In the classic form the same four
    // bytes are the style, low word first, which is why they are read separately and joined below:
    // 0x00C8 and 0x80C8 give 0x80C800C8.
    out.extended = first == 1 && second == 0xFFFF;
    if (out.extended) {
        out.helpId = r.U32();
        out.exStyle = r.U32();
        out.style = r.U32();
    } else {
        out.style = first | (static_cast<DWORD>(second) << 16);
        out.exStyle = r.U32();
    }
    WORD count = r.U16();
    out.x = r.I16();
    out.y = r.I16();
    out.cx = r.I16();
    out.cy = r.I16();
    out.menu = r.NameOrOrdinal();
    out.windowClass = r.NameOrOrdinal();
    out.title = r.Text();
    // The font fields are present only when this style bit is set. Reading them without it would
    // consume bytes of the first item.
    if (out.style & VnResFormat::kDsSetFont) {
        out.hasFont = true;
        out.pointSize = r.U16();
        if (out.extended) {
            out.weight = r.U16();
            out.italic = r.U8();
            out.charset = r.U8();
        }
        out.faceName = r.Text();
    }
    // The header is checked once here, so count is known to have been read before the loop uses
    // it.
    if (!r.ok()) return false;
    for (WORD i = 0; i < count; ++i) {
        // Titles and creation data have variable length, so each item is realigned to 4 bytes from
        // the start of the template.
        r.Align(4);
        DialogItem item;
        if (out.extended) {
            item.helpId = r.U32();
            item.exStyle = r.U32();
            item.style = r.U32();
        } else {
            // The classic form stores style before exStyle, the extended form the other way round
            // and with a help id in front.
            item.style = r.U32();
            item.exStyle = r.U32();
        }
        item.x = r.I16();
        item.y = r.I16();
        item.cx = r.I16();
        item.cy = r.I16();
        // The id is four bytes wide in the extended form and two in the classic one; the wrong
        // width would shift every later field.
        item.id = out.extended ? r.U32() : r.U16();
        item.windowClass = r.NameOrOrdinal();
        item.title = r.NameOrOrdinal();
        WORD extra = r.U16();
        item.creationData = r.Bytes(extra);
        // Stops at the first incomplete item, whatever count says. On false, out still holds the
        // items read before it.
        if (!r.ok()) return false;
        out.items.push_back(std::move(item));
    }
    return true;
}

bool ParseMenuTemplate(const void *data, size_t size, MenuTemplate &out)
{
    VnResFormat::Reader r(data, size);
    out = MenuTemplate {};
    WORD version = r.U16();
    WORD offset = r.U16();
    if (!r.ok()) return false;
    if (version == 0) {
        r.Bytes(offset); // classic header: offset counts bytes to skip
        return r.ok() && VnResFormat::ClassicMenuItems(r, out.items, 0);
    }
    if (version != 1 || offset < 4) return false;
    out.extended = true;
    out.helpId = r.U32();
    // offset counts from just after its own field, and the help id has used four of those bytes.
    // An offset of 4 skips nothing more, and the check above keeps the subtraction from going
    // negative.
    r.Bytes(offset - 4);
    return r.ok() && VnResFormat::ExtendedMenuItems(r, out.items, 0);
}

bool ParseAcceleratorTable(const void *data, size_t size, std::vector<ACCEL> &out)
{
    VnResFormat::Reader r(data, size);
    out.clear();
    while (!r.AtEnd()) {
        WORD flags = r.U16();
        WORD key = r.U16();
        WORD cmd = r.U16();
        r.U16(); // padding
        if (!r.ok()) return false;
        ACCEL a;
        // The top bit marks the last entry and is not part of the flags: 0x93 is stored as 0x13
        // and ends the table.
        a.fVirt = static_cast<BYTE>(flags & 0x7F);
        a.key = key;
        a.cmd = cmd;
        out.push_back(a);
        if (flags & 0x80) return true;
    }
    // Data that ends on an entry boundary without an end mark is accepted, provided it held at
    // least one entry.
    return !out.empty();
}

bool ParseToolbar(const void *data, size_t size, ToolbarResource &out)
{
    VnResFormat::Reader r(data, size);
    out = ToolbarResource {};
    out.version = r.U16();
    out.width = r.U16();
    out.height = r.U16();
    WORD count = r.U16();
    // Stops after the first failed read, so a large count over short data does not fill ids with
    // zeros.
    for (WORD i = 0; i < count && r.ok(); ++i) out.ids.push_back(r.U16());
    return r.ok() && out.version == 1;
}

bool ParseGroupIcon(const void *data, size_t size, bool cursor, std::vector<GroupIconEntry> &out)
{
    VnResFormat::Reader r(data, size);
    out.clear();
    WORD reserved = r.U16();
    WORD type = r.U16();
    WORD count = r.U16();
    if (!r.ok() || reserved != 0 || type != (cursor ? 2 : 1)) return false;
    for (WORD i = 0; i < count; ++i) {
        GroupIconEntry e;
        // Both layouts use four bytes here: two words for a cursor, four single bytes for an icon.
        // The fields that follow are shared. An icon width or height of 0, which stands for 256 in
        // this format, is passed on as 0.
        if (cursor) {
            e.width = r.U16();
            e.height = r.U16();
        } else {
            e.width = r.U8();
            e.height = r.U8();
            e.colorCount = r.U8();
            r.U8();
        }
        e.planes = r.U16();
        e.bitCount = r.U16();
        e.bytesInRes = r.U32();
        e.id = r.U16();
        if (!r.ok()) return false;
        out.push_back(e);
    }
    return true;
}

} // namespace VnRes
