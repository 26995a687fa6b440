// The resource forms of menus and accelerator tables, read field by field,
// little-endian, with UTF-16 text.
#include <user/MenuTemplate.h>
#include <vntext.h>

namespace vn::user {

namespace {

// A bounds-checked cursor over the raw bytes, which it borrows and does not copy. Its reads return
// false when the data runs out, and the callers treat that as a malformed template.
class Reader {
public:
    Reader(const BYTE *data, size_t size) : m_data(data), m_size(size) {}

    bool Word(WORD &value)
    {
        if (m_pos + 2 > m_size)
            return false;
        // Built byte by byte, so neither the alignment of the data nor the byte order of the
        // machine matters: bytes 34 12 give 0x1234.
        value = static_cast<WORD>(m_data[m_pos] | m_data[m_pos + 1] << 8);
        m_pos += 2;
        return true;
    }

    bool Dword(DWORD &value)
    {
        WORD low, high;
        if (!Word(low) || !Word(high))
            return false;
        value = low | static_cast<DWORD>(high) << 16;
        return true;
    }

    // A terminated UTF-16 string.
    bool Text(std::wstring &text)
    {
        // The text is assigned once its zero unit is found; if the data ends first, the caller's
        // string is left as it was.
        std::u16string units;
        for (WORD unit; Word(unit);) {
            if (unit == 0) {
                text = VnUtf16ToWide(units);
                return true;
            }
            units.push_back(static_cast<char16_t>(unit));
        }
        return false;
    }

    bool AlignDword()
    {
        // Rounds up to a multiple of 4 counted from the start of the data, not by address: 22
        // becomes 24, and 24 stays.
        const size_t aligned = (m_pos + 3) & ~size_t(3);
        if (aligned > m_size)
            return false;
        m_pos = aligned;
        return true;
    }

    bool Skip(size_t n)
    {
        if (m_pos + n > m_size)
            return false;
        m_pos += n;
        return true;
    }

private:
    const BYTE *m_data;
    size_t m_size;
    size_t m_pos { 0 };
};

// Bounds the recursion so that deeply nested data cannot exhaust the stack. The top level is depth
// 0, so depth 16 is still read and 17 fails the parse.
constexpr int kMaxDepth = 16;

// Reads one level of the plain form until an item carries MF_END. A popup has no id word, and its
// children follow its text directly, so they must be read before the next sibling.
bool ReadItems(Reader &reader, std::vector<ParsedMenuItem> &items, int depth)
{
    if (depth > kMaxDepth)
        return false;
    for (;;) {
        WORD flags;
        if (!reader.Word(flags))
            return false;
        ParsedMenuItem item;
        item.popup = (flags & MF_POPUP) != 0;
        if (!item.popup) {
            WORD id;
            if (!reader.Word(id))
                return false;
            item.id = id;
        }
        if (!reader.Text(item.text))
            return false;
        item.type = flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MF_BITMAP | MF_HELP);
        item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        // A separator is stored as an item with no flags, id or text. MF_END is left out of the
        // test because a separator may also be the last of its level.
        if (!item.popup && item.id == 0 && item.text.empty() && !(flags & ~MF_END))
            item.type |= MFT_SEPARATOR;
        if (flags & MF_SEPARATOR)
            item.type |= MFT_SEPARATOR;
        if (item.popup && !ReadItems(reader, item.children, depth + 1))
            return false;
        items.push_back(std::move(item));
        if (flags & MF_END)
            return true;
    }
}

// The extended form stores type, state and id whole, then a word whose bit 0 marks a popup and bit
// 7 the last item. The text is padded to four bytes before whatever follows, even after the last
// item.
bool ReadItemsEx(Reader &reader, std::vector<ParsedMenuItem> &items, int depth)
{
    if (depth > kMaxDepth)
        return false;
    for (;;) {
        DWORD type, state, id;
        WORD resInfo;
        ParsedMenuItem item;
        if (!reader.Dword(type) || !reader.Dword(state) || !reader.Dword(id) || !reader.Word(resInfo)
            || !reader.Text(item.text) || !reader.AlignDword())
            return false;
        item.type = type;
        item.state = state;
        item.id = id;
        item.popup = (resInfo & 0x01) != 0;
        if (item.popup) {
            // Read to move past it; the value is not kept.
            DWORD helpId;
            if (!reader.Dword(helpId) || !ReadItemsEx(reader, item.children, depth + 1))
                return false;
        }
        items.push_back(std::move(item));
        if (resInfo & 0x80)
            return true;
    }
}

} // namespace

bool ParseMenuTemplate(const BYTE *data, size_t size, ParsedMenu &menu)
{
    // Clears an earlier result first. After a failure the menu may still hold the items read so
    // far, so the return value decides whether to use it.
    menu = ParsedMenu {};
    if (!data)
        return false;
    Reader reader(data, size);
    WORD version, offset;
    if (!reader.Word(version) || !reader.Word(offset))
        return false;
    if (version == 0) {
        if (!reader.Skip(offset))
            return false;
        return ReadItems(reader, menu.items, 0);
    }
    if (version == 1) {
        // The offset counts from the end of the version word.
        menu.extended = true;
        if (offset < 2 || !reader.Skip(offset - 2))
            return false;
        return ReadItemsEx(reader, menu.items, 0);
    }
    return false;
}

bool ParseAcceleratorTable(const BYTE *data, size_t size, std::vector<ACCEL> &entries)
{
    entries.clear();
    if (!data)
        return false;
    Reader reader(data, size);
    for (;;) {
        WORD flags, key, cmd, padding;
        // Entries are four words, 8 bytes, with the last one unused. Bit 7 of the flags ends the
        // table and is masked out of fVirt: 0x83 is stored as 0x03.
        if (!reader.Word(flags) || !reader.Word(key) || !reader.Word(cmd) || !reader.Word(padding))
            return false;
        ACCEL accel;
        accel.fVirt = static_cast<BYTE>(flags & 0x7F);
        accel.key = key;
        accel.cmd = cmd;
        entries.push_back(accel);
        if (flags & 0x80)
            return true;
    }
}

} // namespace vn::user
