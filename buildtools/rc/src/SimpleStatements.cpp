// ACCELERATORS, TOOLBAR and raw data blocks.
#include "ByteWriter.h"
#include "Statements.h"

#include <string>

namespace Vnrc {
namespace {

constexpr uint16_t kFVirtKey = 0x01, kFNoInvert = 0x02, kFShift = 0x04, kFControl = 0x08, kFAlt = 0x10;
// Kept apart from the option flags because no keyword sets it; it is added only when the table is
// written.
constexpr uint16_t kLastEntry = 0x80;

struct Accel {
    uint16_t flags { 0 };
    uint16_t key { 0 };
    uint16_t id { 0 };
};

} // namespace

// Appends each item to one byte stream in source order, with no padding or count between items, so
// an empty block yields no bytes.
std::vector<uint8_t> CompileRawData(TokenCursor &c)
{
    c.ExpectBegin("for the data");
    ByteWriter w;
    for (;;) {
        c.CheckNotAtEnd("a data block");
        if (c.AcceptEnd()) break;
        if (c.AtString()) {
            while (c.AtString()) {
                const Token &t = c.Next();
                // A wide string goes out as 16-bit units, any other as the bytes NarrowBytes
                // returns. No terminator is added here, so a script that needs one has to write
                // it.
                if (t.wide) {
                    for (char16_t ch : c.Decode(t)) w.U16(ch);
                } else {
                    std::string bytes = c.NarrowBytes(t);
                    w.Bytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
                }
            }
        } else {
            const Token &t = c.Peek();
            ExprValue v = c.Number("data");
            // The literal's own type picks the width: 1 takes two bytes, 1L takes four.
            if (v.isLong) {
                if (v.value < INT32_MIN || v.value > static_cast<int64_t>(UINT32_MAX))
                    c.Fail(t, "value " + std::to_string(v.value) + " does not fit in 32 bits");
                w.U32(static_cast<uint32_t>(v.value));
            } else {
                // The range joins signed and unsigned WORDs, so -1 and 65535 are both accepted and
                // both stored as FFFF.
                if (v.value < -32768 || v.value > 0xFFFF)
                    c.Fail(t, "value " + std::to_string(v.value)
                                  + " does not fit in a WORD; write it with an L suffix for a DWORD");
                w.U16(static_cast<uint16_t>(v.value));
            }
        }
        // The comma is optional, so "1 2" and "1, 2" give the same bytes.
        c.AcceptPunct(",");
    }
    return w.Take();
}

// Collects the whole table before writing, because the final entry carries a flag that can't be
// known while parsing.
std::vector<uint8_t> CompileAccelerators(TokenCursor &c, uint16_t &language)
{
    const Token &start = c.Peek();
    c.SkipMemoryFlags();
    while (c.ResourceOption(language)) {
    }
    c.ExpectBegin("for the accelerator table");
    std::vector<Accel> table;
    for (;;) {
        c.CheckNotAtEnd("an accelerator table");
        if (c.AcceptEnd()) break;
        const Token &keyToken = c.Peek();
        Accel a;
        bool fromText = false, controlChar = false;
        if (c.AtString()) {
            std::u16string s = c.String("the accelerator key");
            if (s.size() == 2 && s[0] == u'^') {
                char16_t ch = s[1];
                // Folding to upper case first makes "^c" and "^C" equal: 'C' (0x43) minus '@'
                // (0x40) gives 3. The accepted span '@' to '_' maps to 0 to 31.
                if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
                if (ch < u'@' || ch > u'_') c.Fail(keyToken, "'^' must be followed by a letter");
                a.key = static_cast<uint16_t>(ch - u'@');
                controlChar = true;
            } else if (s.size() == 1) {
                a.key = s[0];
            } else {
                c.Fail(keyToken, "accelerator key must be one character or '^' and a letter");
            }
            fromText = true;
        } else {
            a.key = static_cast<uint16_t>(c.Word("the accelerator key"));
        }
        c.ExpectComma("after the accelerator key");
        a.id = static_cast<uint16_t>(c.Word("the accelerator command id"));
        for (;;) {
            // Options may follow with or without commas. After a comma an unknown word is an
            // error; without one it ends this entry and is left for the next. Between VIRTKEY and
            // ASCII the later one wins.
            bool comma = c.AcceptPunct(",");
            if (c.AcceptKeyword("VIRTKEY")) a.flags |= kFVirtKey;
            else if (c.AcceptKeyword("ASCII")) a.flags &= static_cast<uint16_t>(~kFVirtKey);
            else if (c.AcceptKeyword("NOINVERT")) a.flags |= kFNoInvert;
            else if (c.AcceptKeyword("SHIFT")) a.flags |= kFShift;
            else if (c.AcceptKeyword("CONTROL")) a.flags |= kFControl;
            else if (c.AcceptKeyword("ALT")) a.flags |= kFAlt;
            else if (comma) c.Fail("unknown accelerator option" + (c.Peek().text.empty() ? std::string() : " '" + c.Peek().text + "'"));
            else break;
        }
        // Has to wait until the options are read, since VIRTKEY comes after the key. Only keys
        // given as text are folded, so "a" becomes 0x41 while a numeric 0x61 stays as written.
        if (a.flags & kFVirtKey) {
            if (controlChar) c.Fail(keyToken, "a '^' key cannot be a VIRTKEY");
            // Virtual keys of letters are the upper-case letters.
            if (fromText && a.key >= u'a' && a.key <= u'z') a.key = static_cast<uint16_t>(a.key - u'a' + u'A');
        }
        table.push_back(a);
    }
    // An empty table would have no entry to hold the end mark.
    if (table.empty()) c.Fail(start, "accelerator table has no entries");
    ByteWriter w;
    for (size_t i = 0; i < table.size(); ++i) {
        // Each entry takes eight bytes: flags, key, id and a zero WORD of padding. Only the last
        // has 0x80 set, which is how a reader finds the end, as no count is stored.
        w.U16(static_cast<uint16_t>(table[i].flags | (i + 1 == table.size() ? kLastEntry : 0)));
        w.U16(table[i].key);
        w.U16(table[i].id);
        w.U16(0);
    }
    return w.Take();
}

// The button size comes before the options and the block. An empty block is accepted and gives a
// count of zero.
std::vector<uint8_t> CompileToolbar(TokenCursor &c, uint16_t &language)
{
    c.SkipMemoryFlags();
    uint16_t width = static_cast<uint16_t>(c.Word("button width"));
    c.ExpectComma("after the button width");
    uint16_t height = static_cast<uint16_t>(c.Word("button height"));
    while (c.ResourceOption(language)) {
    }
    c.ExpectBegin("for the toolbar's buttons");
    std::vector<uint16_t> ids;
    for (;;) {
        c.CheckNotAtEnd("a toolbar");
        if (c.AcceptEnd()) break;
        if (c.AcceptKeyword("BUTTON")) {
            ids.push_back(static_cast<uint16_t>(c.Word("button id")));
        } else if (c.AcceptKeyword("SEPARATOR")) {
            // A separator is stored as id 0, so it counts as an item and can't be told from BUTTON
            // 0.
            ids.push_back(0);
        } else {
            c.Fail("expected BUTTON or SEPARATOR" + (c.Peek().text.empty() ? std::string() : ", found '" + c.Peek().text + "'"));
        }
    }
    ByteWriter w;
    w.U16(1); // version
    w.U16(width);
    w.U16(height);
    // The count precedes the ids, hence the list is gathered first. A 16 by 15 toolbar with BUTTON
    // 100 and SEPARATOR becomes 1, 16, 15, 2, 100, 0.
    w.U16(static_cast<uint16_t>(ids.size()));
    for (uint16_t id : ids) w.U16(id);
    return w.Take();
}

} // namespace Vnrc
