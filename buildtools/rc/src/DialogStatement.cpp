// DIALOG and DIALOGEX: the dialog template, classic or extended.
#include "ByteWriter.h"
#include "Statements.h"
#include "Text.h"

#include <cctype>
#include <optional>
#include <string>

namespace Vnrc {
namespace {

constexpr uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000;
constexpr uint32_t kWsBorder = 0x00800000, kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000;
constexpr uint32_t kWsGroup = 0x00020000, kWsTabStop = 0x00010000;
// Tells the reader of a template that font fields follow the caption.
constexpr uint32_t kDsSetFont = 0x40;

// Numbers that stand for the built-in window classes; a template stores them in place of a class
// name.
constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84,
                   kComboBox = 0x85;

// One row per shorthand statement. The style is added to the child and visible bits that all
// controls get, and hasText says whether the statement begins with a text.
struct ControlKind {
    const char *keyword;
    uint16_t atom;
    uint32_t style;
    bool hasText;
};

// Default styles of the control statements, as the classic compiler gives them.
constexpr ControlKind kControls[] = {
    { "LTEXT", kStatic, 0x0 | kWsGroup, true },
    { "RTEXT", kStatic, 0x2 | kWsGroup, true },
    { "CTEXT", kStatic, 0x1 | kWsGroup, true },
    { "PUSHBUTTON", kButton, 0x0 | kWsTabStop, true },
    { "DEFPUSHBUTTON", kButton, 0x1 | kWsTabStop, true },
    { "CHECKBOX", kButton, 0x2 | kWsTabStop, true },
    { "AUTOCHECKBOX", kButton, 0x3 | kWsTabStop, true },
    { "RADIOBUTTON", kButton, 0x4 | kWsTabStop, true },
    { "STATE3", kButton, 0x5 | kWsTabStop, true },
    { "AUTO3STATE", kButton, 0x6 | kWsTabStop, true },
    { "GROUPBOX", kButton, 0x7, true },
    { "AUTORADIOBUTTON", kButton, 0x9 | kWsTabStop, true },
    { "PUSHBOX", kButton, 0xA | kWsTabStop, true },
    { "EDITTEXT", kEdit, 0x0 | kWsBorder | kWsTabStop, false },
    { "LISTBOX", kListBox, 0x1 | kWsBorder, false },
    { "SCROLLBAR", kScrollBar, 0x0, false },
    { "COMBOBOX", kComboBox, 0x1 | kWsTabStop, false },
    { "ICON", kStatic, 0x3, true },
};

// Holds a control as parsed, in fields wide enough for both layouts. The classic template has no
// place for helpId and keeps only 16 bits of id.
struct Control {
    uint32_t helpId { 0 };
    uint32_t exStyle { 0 };
    uint32_t style { 0 };
    int16_t x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    uint32_t id { 0 };
    ResourceId windowClass; // number = atom
    ResourceId title;       // number = ordinal (an icon or bitmap)
    std::vector<uint8_t> data;
};

// Matches without regard to ASCII case. No match is not an error here: ControlClass keeps an
// unknown quoted name but rejects an unknown bare identifier.
std::optional<uint16_t> AtomOfClass(const std::u16string &name)
{
    static const struct { const char *name; uint16_t atom; } kAtoms[] = {
        { "BUTTON", kButton }, { "EDIT", kEdit }, { "STATIC", kStatic },
        { "LISTBOX", kListBox }, { "SCROLLBAR", kScrollBar }, { "COMBOBOX", kComboBox },
    };
    std::u16string upper = UpperAscii(name);
    for (const auto &a : kAtoms)
        if (upper == Utf8ToUtf16(a.name)) return a.atom;
    return std::nullopt;
}

ResourceId ControlText(TokenCursor &c)
{
    if (c.AtString()) return ResourceId::Name(c.String("control text"));
    // NOT is left out because it belongs to an expression, which the numeric branch below has to
    // read.
    if (c.Peek().kind == TokenKind::Identifier && !c.IsKeyword("NOT")) {
        // An identifier nobody defined: keep it as the text, as the classic compiler does.
        return ResourceId::Name(Utf8ToUtf16(c.Next().text));
    }
    // A number means an ordinal, such as the icon that a static control shows.
    return ResourceId::Number(static_cast<uint16_t>(c.Word("control text ordinal")));
}

ResourceId ControlClass(TokenCursor &c)
{
    if (c.AtString()) {
        std::u16string name = c.String("control class");
        if (auto atom = AtomOfClass(name)) return ResourceId::Number(*atom);
        // A quoted name outside the table is a class the program registers itself, so it goes into
        // the template as text.
        return ResourceId::Name(name);
    }
    if (c.Peek().kind == TokenKind::Identifier) {
        const Token &t = c.Peek();
        if (auto atom = AtomOfClass(Utf8ToUtf16(t.text))) {
            c.Next();
            return ResourceId::Number(*atom);
        }
        c.Fail(t, "unknown control class '" + t.text + "'");
    }
    return ResourceId::Number(static_cast<uint16_t>(c.Word("control class atom")));
}

uint32_t ControlId(TokenCursor &c, bool extended)
{
    return extended ? c.Dword("control id") : c.Word("control id");
}

// Reads one control in either of two forms. CONTROL spells out class and style before the
// position; the shorthand statements take both from kControls and allow a style only after the
// size.
Control ParseControl(TokenCursor &c, bool extended)
{
    const Token &kw = c.Peek();
    if (kw.kind != TokenKind::Identifier) c.Fail(kw, "expected a control statement");
    Control ctl;
    const uint32_t base = kWsChild | kWsVisible;
    if (c.AcceptKeyword("CONTROL")) {
        ctl.title = ControlText(c);
        c.ExpectComma("after the control text");
        ctl.id = ControlId(c, extended);
        c.ExpectComma("after the control id");
        ctl.windowClass = ControlClass(c);
        c.ExpectComma("after the control class");
        // The base bits go in as the starting value, so a script need not repeat child and
        // visible.
        ctl.style = c.Flags(base, "control style");
        c.ExpectComma("after the control style");
        ctl.x = c.Short("x");
        c.ExpectComma("after x");
        ctl.y = c.Short("y");
        c.ExpectComma("after y");
        ctl.cx = c.Short("width");
        c.ExpectComma("after the width");
        ctl.cy = c.Short("height");
        if (c.AcceptPunct(",")) {
            ctl.exStyle = c.Flags(0, "extended style");
            // A help id can only follow an extended style, and only in the extended dialog.
            if (extended && c.AcceptPunct(",")) ctl.helpId = c.Dword("help id");
        }
    } else {
        const ControlKind *kind = nullptr;
        for (const auto &k : kControls)
            if (c.IsKeyword(k.keyword)) kind = &k;
        if (!kind) c.Fail(kw, "unknown control statement '" + kw.text + "'");
        // The keyword is consumed only once it is known, so the error above still points at it.
        c.Next();
        bool icon = std::string(kind->keyword) == "ICON";
        if (kind->hasText) {
            ctl.title = ControlText(c);
            c.ExpectComma("after the control text");
        } else {
            ctl.title = ResourceId::Name(u"");
        }
        ctl.windowClass = ResourceId::Number(kind->atom);
        ctl.style = base | kind->style;
        ctl.id = ControlId(c, extended);
        c.ExpectComma("after the control id");
        ctl.x = c.Short("x");
        c.ExpectComma("after x");
        ctl.y = c.Short("y");
        bool more = true;
        // ICON may stop after y. The size then stays 0 x 0, and no style can follow, because the
        // style's place comes after the size.
        if (icon) {
            more = c.AcceptPunct(",");
            if (more) {
                ctl.cx = c.Short("width");
                c.ExpectComma("after the width");
                ctl.cy = c.Short("height");
            }
        } else {
            c.ExpectComma("after y");
            ctl.cx = c.Short("width");
            c.ExpectComma("after the width");
            ctl.cy = c.Short("height");
        }
        if (more && c.AcceptPunct(",")) {
            // A style naming the control's type (CBS_DROPDOWN, BS_AUTORADIOBUTTON)
            // replaces the statement's default type instead of mixing with it.
            const uint32_t typeMask = kind->atom == kComboBox ? 0x3u : kind->atom == kButton ? 0xFu : 0u;
            // The default type bits are cleared before the script's style is read. COMBOBOX
            // defaults to 0x1; given a style of 0x2 it ends up with 0x2, where simply combining
            // the two would give 0x3, another type.
            ctl.style = c.Flags(ctl.style & ~typeMask, "control style");
            // A style without type bits gets the default back: CHECKBOX with just 0x20 returns to
            // type 0x2. For classes other than button and combo box the mask is 0 and this changes
            // nothing.
            if (!(ctl.style & typeMask))
                ctl.style |= kind->style & typeMask;
            if (c.AcceptPunct(",")) {
                ctl.exStyle = c.Flags(0, "extended style");
                if (extended && c.AcceptPunct(",")) ctl.helpId = c.Dword("help id");
            }
        }
    }
    // Creation data is read only in the extended form; a classic control keeps an empty list and
    // writes a size of 0.
    if (extended && c.AtBegin()) ctl.data = CompileRawData(c);
    // The size goes into a 16-bit field, so more would be truncated while the bytes were still
    // written, and every later control would be misread.
    if (ctl.data.size() > 0xFFFF) c.Fail(kw, "control creation data is larger than 65535 bytes");
    return ctl;
}

// Writes a class or title as text with its terminating zero, or as 0xFFFF and a number: a button's
// class becomes 0xFFFF, 0x0080.
void WriteTitle(ByteWriter &w, const ResourceId &title)
{
    if (title.isName) w.Text(title.name);
    else {
        w.U16(0xFFFF);
        w.U16(title.number);
    }
}

} // namespace

// Parses the whole dialog before writing any of it, because the header holds the final style and
// the control count, known only at the end. A language option changes the caller's variable, which
// is how it reaches the resource's key.
std::vector<uint8_t> CompileDialog(TokenCursor &c, bool extended, uint16_t &language)
{
    const Token &start = c.Peek();
    c.SkipMemoryFlags();
    int16_t x = c.Short("x");
    c.ExpectComma("after x");
    int16_t y = c.Short("y");
    c.ExpectComma("after y");
    int16_t cx = c.Short("width");
    c.ExpectComma("after the width");
    int16_t cy = c.Short("height");
    uint32_t helpId = 0;
    if (extended && c.AcceptPunct(",")) helpId = c.Dword("help id");

    bool styleGiven = false, hasCaption = false, hasFont = false;
    uint32_t style = 0, exStyle = 0;
    std::u16string caption, face;
    uint16_t pointSize = 0, weight = 0;
    uint8_t italic = 0, charset = 1; // DEFAULT_CHARSET
    std::optional<ResourceId> menu, windowClass;
    for (;;) {
        // Options may come in any order, and a repeated one replaces the earlier value. The first
        // token that is no option leaves the loop, and ExpectBegin then judges it.
        if (c.ResourceOption(language)) continue;
        if (c.AcceptKeyword("STYLE")) {
            style = c.Flags(0, "dialog style");
            styleGiven = true;
        } else if (c.AcceptKeyword("EXSTYLE")) {
            exStyle = c.Flags(0, "dialog extended style");
        } else if (c.AcceptKeyword("CAPTION")) {
            caption = c.String("the caption");
            hasCaption = true;
        } else if (c.AcceptKeyword("FONT")) {
            pointSize = static_cast<uint16_t>(c.Word("font size"));
            c.ExpectComma("after the font size");
            face = c.String("the font name");
            hasFont = true;
            // Weight, italic and character set are accepted in both forms, but the classic
            // template has no room for them and they are dropped when it is written.
            if (c.AcceptPunct(",")) {
                weight = static_cast<uint16_t>(c.Word("font weight"));
                if (c.AcceptPunct(",")) {
                    italic = c.Word("italic flag") ? 1 : 0;
                    if (c.AcceptPunct(",")) charset = static_cast<uint8_t>(c.Word("character set"));
                }
            }
        } else if (c.AcceptKeyword("CLASS")) {
            if (c.AtString()) windowClass = ResourceId::Name(c.String("the window class"));
            else windowClass = ResourceId::Number(static_cast<uint16_t>(c.Word("window class")));
        } else if (c.AcceptKeyword("MENU")) {
            menu = c.NameOrOrdinal("the dialog menu");
        } else {
            break;
        }
    }
    c.ExpectBegin("for the dialog's controls");
    // The default applies only without a STYLE statement, while the caption and font bits are
    // added in either case. A dialog with just a CAPTION gets 0x80880000 | 0x00C00000 =
    // 0x80C80000.
    if (!styleGiven) style = kWsPopup | kWsBorder | kWsSysMenu;
    if (hasCaption) style |= kWsCaption;
    if (hasFont) style |= kDsSetFont;
    // With the bit set but no font written, a reader would take the first control's bytes for a
    // point size and a face name.
    if ((style & kDsSetFont) && !hasFont) c.Fail(start, "dialog style has DS_SETFONT but the dialog has no FONT");

    std::vector<Control> controls;
    for (;;) {
        c.CheckNotAtEnd("a dialog");
        if (c.AcceptEnd()) break;
        controls.push_back(ParseControl(c, extended));
    }
    // The count is stored in 16 bits.
    if (controls.size() > 0xFFFF) c.Fail(start, "too many controls in one dialog");

    ByteWriter w;
    if (extended) {
        // Version 1 and the 0xFFFF mark are how a reader recognises an extended template; a
        // classic one starts directly with its style.
        w.U16(1);
        w.U16(0xFFFF);
        w.U32(helpId);
        w.U32(exStyle);
        w.U32(style);
    } else {
        // The classic order is style before extended style, the reverse of the extended form. The
        // controls below follow the same pattern.
        w.U32(style);
        w.U32(exStyle);
    }
    w.U16(static_cast<uint16_t>(controls.size()));
    w.I16(x);
    w.I16(y);
    w.I16(cx);
    w.I16(cy);
    // A missing menu or class is a single zero word, not an omitted field, so the fields after it
    // stay where a reader expects them.
    if (menu) w.NameOrOrdinal(*menu);
    else w.U16(0);
    if (windowClass) WriteTitle(w, *windowClass);
    else w.U16(0);
    w.Text(caption);
    // Agrees with the style written above: the font bit is set whenever hasFont is, and the check
    // before has refused the bit without a font.
    if (hasFont) {
        w.U16(pointSize);
        if (extended) {
            w.U16(weight);
            w.U8(italic);
            w.U8(charset);
        }
        w.Text(face);
    }
    for (const Control &ctl : controls) {
        // Each control starts on a multiple of 4 from the start of the template, and the texts
        // before it can end on any even offset. Nothing is padded after the last control.
        w.Align(4);
        if (extended) {
            w.U32(ctl.helpId);
            w.U32(ctl.exStyle);
            w.U32(ctl.style);
        } else {
            w.U32(ctl.style);
            w.U32(ctl.exStyle);
        }
        w.I16(ctl.x);
        w.I16(ctl.y);
        w.I16(ctl.cx);
        w.I16(ctl.cy);
        // The id is 32 bits wide in the extended form and 16 in the classic one.
        if (extended) w.U32(ctl.id);
        else w.U16(static_cast<uint16_t>(ctl.id));
        WriteTitle(w, ctl.windowClass);
        WriteTitle(w, ctl.title);
        // Written even when there is no data, since a reader needs the size to find the next
        // control.
        w.U16(static_cast<uint16_t>(ctl.data.size()));
        w.Bytes(ctl.data);
    }
    return w.Take();
}

} // namespace Vnrc
