// MENU and MENUEX: classic and extended menu templates.
#include "ByteWriter.h"
#include "Statements.h"

#include <string>

namespace Vnrc {
namespace {

// Both menu forms use kMfEnd to mark the last item of a list; kMfPopup is for the classic form,
// while the extended one marks popups with 0x01.
constexpr uint16_t kMfPopup = 0x10, kMfEnd = 0x80;
constexpr uint32_t kMftSeparator = 0x800;

// One parsed entry for both menu forms. Classic menus fill `options`; extended ones fill `type`,
// `state` and, for popups, `helpId`.
struct MenuItem {
    bool popup { false };
    bool separator { false };
    std::u16string text;
    uint32_t id { 0 };
    uint32_t options { 0 }; // classic flags
    uint32_t type { 0 };    // extended
    uint32_t state { 0 };
    uint32_t helpId { 0 };
    std::vector<MenuItem> children;
};

// CHECKED, GRAYED... after an item, with or without commas between them.
uint32_t ClassicOptions(TokenCursor &c)
{
    static const struct { const char *keyword; uint32_t flag; } kOptions[] = {
        { "CHECKED", 0x8 }, { "GRAYED", 0x1 }, { "HELP", 0x4000 }, { "INACTIVE", 0x2 },
        { "MENUBARBREAK", 0x20 }, { "MENUBREAK", 0x40 },
    };
    uint32_t flags = 0;
    for (;;) {
        // A comma promises an option, so a trailing or doubled comma is an error. Without a comma
        // an unknown word just ends the list and is left for ParseItems.
        bool comma = c.AcceptPunct(",");
        bool found = false;
        for (const auto &o : kOptions) {
            if (c.AcceptKeyword(o.keyword)) {
                flags |= o.flag;
                found = true;
                break;
            }
        }
        // Goes round again, so "GRAYED, CHECKED" and "GRAYED CHECKED" both give 0x9.
        if (found) continue;
        if (comma) c.Fail("unknown menu item option" + (c.Peek().text.empty() ? std::string() : " '" + c.Peek().text + "'"));
        return flags;
    }
}

// An optional field of an extended item: ", value" or ", ," (left empty).
bool OptionalField(TokenCursor &c, uint32_t &value, const char *what)
{
    // The result says whether a comma was there, not whether a value was read, so the caller's &&
    // chain stops at the first missing field.
    if (!c.AcceptPunct(",")) return false;
    // The second comma is left in place for the next field. In ", 100, , 8" the id becomes 100,
    // the type keeps 0 and the state becomes 8.
    if (c.Peek().IsPunct(",")) return true;
    if (c.AtNumber()) value = c.Flags(0, what);
    return true;
}

// Reads items up to the closing END and consumes it, calling itself for popups. It may return an
// empty list, which both callers refuse. The depth limit also bounds the recursion of the two
// writers, as they walk the same tree.
std::vector<MenuItem> ParseItems(TokenCursor &c, bool extended, int depth)
{
    if (depth > 32) c.Fail("menus nested too deeply");
    std::vector<MenuItem> items;
    for (;;) {
        c.CheckNotAtEnd("a menu");
        if (c.AcceptEnd()) return items;
        const Token &kw = c.Peek();
        MenuItem item;
        if (c.AcceptKeyword("MENUITEM")) {
            if (c.AcceptKeyword("SEPARATOR")) {
                item.separator = true;
                // Just the extended writer stores `type`. In a classic menu a separator is
                // recognised by its zero id and empty text, which are the defaults.
                item.type = kMftSeparator;
            } else {
                item.text = c.String("the menu item text");
                if (extended) {
                    if (OptionalField(c, item.id, "menu item id") && OptionalField(c, item.type, "menu item type"))
                        OptionalField(c, item.state, "menu item state");
                } else {
                    c.ExpectComma("after the menu item text");
                    item.id = c.Word("menu item id");
                    item.options = ClassicOptions(c);
                }
            }
        } else if (c.AcceptKeyword("POPUP")) {
            item.popup = true;
            item.text = c.String("the popup menu text");
            if (extended) {
                if (OptionalField(c, item.id, "popup id") && OptionalField(c, item.type, "popup type")
                    && OptionalField(c, item.state, "popup state"))
                    OptionalField(c, item.helpId, "popup help id");
            } else {
                item.options = ClassicOptions(c);
            }
            c.ExpectBegin("for the popup menu's items");
            item.children = ParseItems(c, extended, depth + 1);
            // The end mark sits on the last item of a list, so an empty list would have nothing to
            // carry it and a reader would run on into the next level.
            if (item.children.empty()) c.Fail(kw, "popup menu has no items");
        } else {
            c.Fail(kw, "expected MENUITEM or POPUP" + (kw.text.empty() ? std::string() : ", found '" + kw.text + "'"));
        }
        items.push_back(std::move(item));
    }
}

// Writes depth first, a popup's children directly after its text. Readers find the levels through
// the end marks alone: a popup that is last in its list gets 0x10 | 0x80 = 0x90, and its last
// child has a 0x80 of its own.
void WriteClassic(ByteWriter &w, const std::vector<MenuItem> &items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem &m = items[i];
        uint16_t end = (i + 1 == items.size()) ? kMfEnd : 0;
        if (m.popup) {
            // A popup has no id field in the classic form, so its text follows the flags at once.
            w.U16(static_cast<uint16_t>(m.options | kMfPopup | end));
            w.Text(m.text);
            WriteClassic(w, m.children);
        } else {
            // A separator is an item with no id and no text.
            w.U16(static_cast<uint16_t>(m.options | end));
            w.U16(static_cast<uint16_t>(m.id));
            w.Text(m.text);
        }
    }
}

void WriteExtended(ByteWriter &w, const std::vector<MenuItem> &items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem &m = items[i];
        // Extended items start on a 4-byte boundary, and the text before them has variable length.
        // The second Align below does the same for the help id or first child that follows the
        // text.
        w.Align(4);
        w.U32(m.type);
        w.U32(m.state);
        w.U32(m.id);
        w.U16(static_cast<uint16_t>((m.popup ? 0x01 : 0) | (i + 1 == items.size() ? kMfEnd : 0)));
        w.Text(m.text);
        w.Align(4);
        if (m.popup) {
            // Popups alone carry a help id, and it comes after the text, ahead of the children.
            w.U32(m.helpId);
            WriteExtended(w, m.children);
        }
    }
}

} // namespace

std::vector<uint8_t> CompileMenu(TokenCursor &c, bool extended, uint16_t &language)
{
    const Token &start = c.Peek();
    // Options stand between the menu keyword and BEGIN; the loop reads them until none is left,
    // and `language` is passed along for them to update.
    c.SkipMemoryFlags();
    while (c.ResourceOption(language)) {
    }
    c.ExpectBegin("for the menu's items");
    std::vector<MenuItem> items = ParseItems(c, extended, 0);
    if (items.empty()) c.Fail(start, "menu has no items");
    ByteWriter w;
    if (extended) {
        w.U16(1); // version
        w.U16(4); // items start 4 bytes after this field
        w.U32(0); // help id
        WriteExtended(w, items);
    } else {
        // The classic header is two zero words, with the items straight after it.
        w.U16(0);
        w.U16(0);
        WriteClassic(w, items);
    }
    return w.Take();
}

} // namespace Vnrc
