// The resource compiler on scripts made by the tests, compiled in memory; one
// case runs the vnrc program itself.
#include <windows.h>
#include <vnresformat.h>
#include <gtest/gtest.h>

#include "Compiler.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program. It is passed to posix_spawn so
// that vnrc inherits the environment of the test.
extern char **environ;

namespace VnResourceCompilerTest {


using Bytes = std::vector<uint8_t>;

// Little-endian expectations, written the way the layouts are documented.
class Le {
public:
    // Adds the low byte first and returns the object, so that a whole layout can be written as one
    // chain.
    Le &W(uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    // The low word goes first: 0x50010000 becomes the bytes 00 00 01 50.
    Le &D(uint32_t v) { return W(static_cast<uint16_t>(v)).W(static_cast<uint16_t>(v >> 16)); }
    Le &B(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Le &S(const char16_t *s) // UTF-16 text and its terminator
    {
        for (; *s; ++s) W(*s);
        return W(0);
    }
    // Pads relative to the start of b, so the offsets are right only when b begins where the
    // template begins. Nothing is added when the size is already a multiple of four.
    Le &Pad4()
    {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
    Bytes b;
};

// The outcome of one compilation: resources on success, or the formatted message with no
// resources. Tests compare error with "" first, so that a failure prints the compiler's own
// message.
struct Compiled {
    std::vector<Vnrc::Resource> resources;
    std::string error;

    // Looks only at resources whose type and name are both numbers. A negative language accepts
    // any and gives the first match in compile order. The pointer leads into resources, so it must
    // not outlive this object.
    const Vnrc::Resource *Find(uint16_t type, uint16_t name, int language = -1) const
    {
        for (const auto &r : resources)
            if (!r.type.isName && r.type.number == type && !r.name.isName && r.name.number == name
                && (language < 0 || r.language == language))
                return &r;
        return nullptr;
    }
};

// Compiles from files held in memory, so no test but the command line one needs the disk. A
// CompileError becomes text in the result; another kind of exception passes through and fails the
// test.
Compiled Compile(const std::map<std::string, std::string> &files, const std::string &main = "main.rc",
                 Vnrc::CompileOptions options = {})
{
    Vnrc::MemoryFileSystem fs;
    for (const auto &[path, text] : files) fs.Add(path, text);
    Compiled out;
    try {
        out.resources = Vnrc::CompileScript(fs, main, options).resources;
    } catch (const Vnrc::CompileError &e) {
        out.error = e.diagnostic().Format();
    }
    return out;
}

// The script is named main.rc, which is why expected messages begin with "main.rc(line)".
Compiled CompileText(const std::string &script)
{
    return Compile({ { "main.rc", script } });
}

// A resource that is missing and one without data both give empty bytes. The language is not
// checked, so use Find where several languages share an id.
Bytes DataOf(const Compiled &c, uint16_t type, uint16_t name)
{
    const Vnrc::Resource *r = c.Find(type, name);
    return r ? r->data : Bytes {};
}

// Builds a bitmap file: 14 bytes of file header, the info header, four bytes for each colour, an
// optional gap, then the pixels. The arguments are not checked, so a test can also ask for an
// invalid bit count.
std::string Bmp(int width, int height, int bits, uint32_t clrUsed = 0, int gap = 0, uint32_t headerSize = 40)
{
    Le f;
    // Without an explicit count, a depth of up to 8 bits gets its full table: 8 bits give 256
    // colours, or 1024 bytes.
    uint32_t colors = clrUsed ? clrUsed : (bits <= 8 ? 1u << bits : 0u);
    // Rows are rounded up to 32 bits. Two pixels of 24 bits are 48 bits, (48 + 31) / 32 = 2, so a
    // row takes 8 bytes.
    uint32_t stride = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
    // A negative height, which marks a top-down bitmap, needs as many rows as the positive one.
    uint32_t pixels = stride * static_cast<uint32_t>(height < 0 ? -height : height);
    uint32_t offBits = 14 + headerSize + colors * 4 + gap;
    f.B('B').B('M').D(offBits + pixels).W(0).W(0).D(offBits);
    f.D(headerSize).D(static_cast<uint32_t>(width)).D(static_cast<uint32_t>(height)).W(1).W(static_cast<uint16_t>(bits));
    f.D(0).D(pixels).D(2835).D(2835).D(clrUsed).D(0);
    while (f.b.size() < 14 + headerSize) f.B(0);
    for (uint32_t i = 0; i < colors; ++i) f.D(0x00FF8000 + i);
    // A filler unlike the colours around it, so that gap bytes left in the output would show.
    for (int i = 0; i < gap; ++i) f.B(0xEE);
    // At most 4096 pixel bytes are written, so a bigger image would come out shorter than its
    // header says.
    for (uint32_t i = 0; i < pixels && i < 4096; ++i) f.B(static_cast<uint8_t>(i * 7));
    return std::string(f.b.begin(), f.b.end());
}

// Overwrites a little-endian field of a file made by the test; a field past
// the end would be a fault of the test itself.
void Put32(std::string &s, size_t at, uint32_t v)
{
    // The ASSERT macros return from the function they stand in, so this one has to return void and
    // change its argument in place.
    ASSERT_LE(at + 4, s.size());
    const char le[4] = { static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 24) };
    s.replace(at, 4, le, 4);
}

// One 2x2 32-bit image: header, colour bits, then the 1-bit mask.
Bytes IconImage()
{
    Le img;
    // The height field is 4 for a picture of 2 rows, because it counts the colour rows and the
    // mask rows together. The image takes 40 + 16 + 8 = 64 bytes, with each mask row filled up to
    // 4 bytes.
    img.D(40).D(2).D(4).W(1).W(32).D(0).D(0).D(0).D(0).D(0).D(0);
    for (int i = 0; i < 16; ++i) img.B(static_cast<uint8_t>(0x40 + i));
    for (int i = 0; i < 8; ++i) img.B(0);
    return img.b;
}

// Writes an icon or cursor file with one image. offsetDelta moves the recorded position of the
// image but not the image itself, which makes a damaged file.
std::string IconFile(bool cursor, uint32_t offsetDelta = 0)
{
    Bytes img = IconImage();
    Le f;
    f.W(0).W(cursor ? 2 : 1).W(1);
    f.B(2).B(2).B(0).B(0);
    // The same two words mean different things: the hot spot in a cursor file, planes and bit
    // count in an icon file.
    if (cursor) f.W(1).W(1); // hot spot
    else f.W(1).W(32);
    // The image follows the 6 bytes of file header and one entry of 16 bytes, so its offset is 22.
    f.D(static_cast<uint32_t>(img.size())).D(22 + offsetDelta);
    f.b.insert(f.b.end(), img.begin(), img.end());
    return std::string(f.b.begin(), f.b.end());
}


TEST(ResourceCompiler, StringTableBlocksHoldSixteenCountedStrings)
{
    Compiled c = CompileText("STRINGTABLE\nBEGIN\n 1 \"one\"\n 15 \"fifteen\"\n 16, \"sixteen\"\nEND\n"
                             "STRINGTABLE LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\nBEGIN\n 1 \"eins\"\nEND\n");
    ASSERT_EQ(c.error, "");
    // Two English blocks and one German. Ids 1 and 15 share block 1, while 16 / 16 + 1 puts id 16
    // in block 2.
    ASSERT_EQ(c.resources.size(), 3u);
    Le block1;
    // Slot 0 is empty and takes one zero word. Strings are stored as a count and their characters,
    // without a terminator.
    block1.W(0).W(3).W(u'o').W(u'n').W(u'e');
    for (int i = 2; i < 15; ++i) block1.W(0);
    block1.W(7);
    for (char16_t ch : std::u16string(u"fifteen")) block1.W(ch);
    // 0x0409 is the language of a table that names none.
    ASSERT_NE(c.Find(6, 1, 0x0409), nullptr);
    EXPECT_EQ(c.Find(6, 1, 0x0409)->data, block1.b);

    Le block2;
    block2.W(7);
    for (char16_t ch : std::u16string(u"sixteen")) block2.W(ch);
    for (int i = 1; i < 16; ++i) block2.W(0);
    ASSERT_NE(c.Find(6, 2, 0x0409), nullptr);
    EXPECT_EQ(c.Find(6, 2, 0x0409)->data, block2.b);
    EXPECT_NE(c.Find(6, 1, 0x0407), nullptr) << "each language has its own blocks";
}

TEST(ResourceCompiler, StringEscapesAndCodePages)
{
    // Each script defines only string 1. The last one shows that a backslash before an unknown
    // escape letter is kept.
    struct Case {
        std::string script;
        std::u16string expected;
    } cases[] = {
        { "STRINGTABLE { 1 \"a\\tb\\n\"\"q\"\" \\\\ \\x41\" }", u"a\tb\n\"q\" \\ A" },
        { "STRINGTABLE { 1 \"Gr\xC3\xBC\xC3\x9F" "e\" }", u"Gr\u00FC\u00DFe" },            // UTF-8 by default
        { "STRINGTABLE { 1 \"caf\xE9\" }", u"caf\u00E9" },                                   // not UTF-8: 1252
        { "#pragma code_page(1252)\nSTRINGTABLE { 1 \"\x80\" }", u"\u20AC" },
        { "STRINGTABLE { 1 L\"\\x263A\" \" joined\" }", u"\u263A joined" },
        { "STRINGTABLE { 1 \"C:\\Program Files\" }", u"C:\\Program Files" },
    };
    for (const Case &k : cases) {
        Compiled c = CompileText(k.script);
        ASSERT_EQ(c.error, "") << k.script;
        Bytes d = DataOf(c, 6, 1);
        ASSERT_GE(d.size(), 4u);
        std::u16string s;
        // Slot 0 is an empty string of one zero word, so the count of string 1 is at byte 2 and
        // its text starts at byte 4.
        uint16_t len = static_cast<uint16_t>(d[2] | (d[3] << 8));
        for (uint16_t i = 0; i < len; ++i) s += static_cast<char16_t>(d[4 + 2 * i] | (d[5 + 2 * i] << 8));
        EXPECT_EQ(s, k.expected) << k.script;
    }

    // A UTF-16 script with its byte-order mark.
    std::u16string text = u"STRINGTABLE { 7 \"\u03A9\" }\r\n";
    // The two bytes are the mark of little-endian UTF-16, and the loop below writes the low byte
    // of each unit first to match.
    std::string utf16 = "\xFF\xFE";
    for (char16_t ch : text) {
        utf16 += static_cast<char>(ch & 0xFF);
        utf16 += static_cast<char>(ch >> 8);
    }
    Compiled c = Compile({ { "main.rc", utf16 } });
    ASSERT_EQ(c.error, "");
    // String 7 is slot 7 of block 1: seven empty slots, the count 1 and its character, then eight
    // empty slots.
    EXPECT_EQ(DataOf(c, 6, 1), (Le().W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(1).W(0x03A9).W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0).b));
}

TEST(ResourceCompiler, DialogExTemplateBytes)
{
    Compiled c = CompileText("1 DIALOGEX 10, 20, 100, 50\n"
                             "STYLE DS_SETFONT | WS_POPUP\n"
                             "CAPTION \"Hi\"\n"
                             "FONT 9, \"Arial\", 700, 1, 0\n"
                             "BEGIN\n"
                             "  PUSHBUTTON \"OK\", 7, 1, 2, 30, 12\n"
                             "END\n");
    ASSERT_EQ(c.error, "");
    Le e;
    e.W(1).W(0xFFFF).D(0).D(0).D(0x80C00040); // version, signature, help id, ex-style, style (+WS_CAPTION)
    e.W(1).W(10).W(20).W(100).W(50);          // one control, rectangle
    // The menu and the class are single zero words when absent, so the title follows at once.
    e.W(0).W(0).S(u"Hi");                     // no menu, default class, title
    e.W(9).W(700).B(1).B(0).S(u"Arial");      // font
    // Each control starts on a multiple of four. The header ends at byte 54 here, so two zero
    // bytes are added.
    e.Pad4();
    e.D(0).D(0).D(0x50010000);                // help id, ex-style, WS_CHILD|WS_VISIBLE|WS_TABSTOP|BS_PUSHBUTTON
    e.W(1).W(2).W(30).W(12).D(7);             // rectangle, id
    // The word 0xFFFF says that a class number follows instead of a class name.
    e.W(0xFFFF).W(0x80).S(u"OK").W(0);        // button class, text, no creation data
    EXPECT_EQ(DataOf(c, 5, 1), e.b);
}

TEST(ResourceCompiler, ControlStatementsGetTheirDefaultStyles)
{
    // NOT takes a style out of the statement's defaults. The PUSHBUTTON with NOT WS_TABSTOP ends
    // as plain 0x50000000, and the EDITTEXT loses its border but keeps its tab stop, giving
    // 0x50010004. The last three controls override the default type: RADIOBUTTON with
    // BS_AUTORADIOBUTTON gives type 9, where combining it with the default 4 would give 0xD.
    Compiled c = CompileText("1 DIALOG 0, 0, 100, 100\n"
                             "CAPTION \"C\"\n"
                             "BEGIN\n"
                             "  LTEXT \"a\", 1, 0, 0, 1, 1\n"
                             "  RTEXT \"a\", 2, 0, 0, 1, 1\n"
                             "  CTEXT \"a\", 3, 0, 0, 1, 1\n"
                             "  PUSHBUTTON \"a\", 4, 0, 0, 1, 1, NOT WS_TABSTOP\n"
                             "  DEFPUSHBUTTON \"a\", 5, 0, 0, 1, 1\n"
                             "  CHECKBOX \"a\", 6, 0, 0, 1, 1\n"
                             "  AUTOCHECKBOX \"a\", 7, 0, 0, 1, 1\n"
                             "  RADIOBUTTON \"a\", 8, 0, 0, 1, 1\n"
                             "  AUTORADIOBUTTON \"a\", 9, 0, 0, 1, 1, WS_GROUP\n"
                             "  STATE3 \"a\", 10, 0, 0, 1, 1\n"
                             "  AUTO3STATE \"a\", 11, 0, 0, 1, 1\n"
                             "  GROUPBOX \"a\", 12, 0, 0, 1, 1\n"
                             "  EDITTEXT 13, 0, 0, 1, 1, ES_MULTILINE | NOT WS_BORDER\n"
                             "  COMBOBOX 14, 0, 0, 1, 1, CBS_DROPDOWNLIST | WS_VSCROLL\n"
                             "  LISTBOX 15, 0, 0, 1, 1\n"
                             "  SCROLLBAR 16, 0, 0, 1, 1, SBS_VERT\n"
                             "  ICON 1, 17, 0, 0\n"
                             "  CONTROL \"x\", 18, \"button\", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 1, 1, WS_EX_CLIENTEDGE\n"
                             "  CONTROL \"\", 19, \"msctls_trackbar32\", TBS_AUTOTICKS, 0, 0, 1, 1\n"
                             "  CONTROL 2, IDC_STATIC, STATIC, SS_BITMAP, 0, 0, 1, 1\n"
                             "  COMBOBOX 21, 0, 0, 1, 1, CBS_DROPDOWN | WS_VSCROLL\n"
                             "  RADIOBUTTON \"a\", 22, 0, 0, 1, 1, BS_AUTORADIOBUTTON\n"
                             "  GROUPBOX \"a\", 23, 0, 0, 1, 1, WS_TABSTOP\n"
                             "END\n");
    ASSERT_EQ(c.error, "");
    Bytes d = DataOf(c, 5, 1);
    VnRes::DialogTemplate t;
    ASSERT_TRUE(VnRes::ParseDialogTemplate(d.data(), d.size(), t));
    EXPECT_FALSE(t.extended);
    EXPECT_EQ(t.style, 0x80C80000u) << "WS_POPUP | WS_BORDER | WS_SYSMENU, and WS_CAPTION for the caption";
    EXPECT_FALSE(t.hasFont);
    const DWORD base = 0x50000000; // WS_CHILD | WS_VISIBLE
    // One row for each control, in script order. An atom of 0 marks the control whose class is
    // stored by name; that name is checked after the loop.
    struct Expect {
        DWORD style;
        WORD atom;
    } expected[] = {
        { base | 0x00020000 | 0x0, 0x82 }, { base | 0x00020000 | 0x2, 0x82 }, { base | 0x00020000 | 0x1, 0x82 },
        { base | 0x0, 0x80 },              { base | 0x00010000 | 0x1, 0x80 }, { base | 0x00010000 | 0x2, 0x80 },
        { base | 0x00010000 | 0x3, 0x80 }, { base | 0x00010000 | 0x4, 0x80 }, { base | 0x00030000 | 0x9, 0x80 },
        { base | 0x00010000 | 0x5, 0x80 }, { base | 0x00010000 | 0x6, 0x80 }, { base | 0x7, 0x80 },
        { base | 0x00010000 | 0x4, 0x81 }, { base | 0x00210000 | 0x3, 0x85 }, { base | 0x00800000 | 0x1, 0x83 },
        { base | 0x1, 0x84 },              { base | 0x3, 0x82 },              { base | 0x00010000 | 0x3, 0x80 },
        { base | 0x1, 0 },                 { base | 0xE, 0x82 },
        // A style naming a type replaces the statement's default type.
        { base | 0x00210000 | 0x2, 0x85 }, { base | 0x00010000 | 0x9, 0x80 }, { base | 0x00010000 | 0x7, 0x80 },
    };
    // The loop indexes both lists together, so a differing count has to stop the test here.
    ASSERT_EQ(t.items.size(), std::size(expected));
    for (size_t i = 0; i < t.items.size(); ++i) {
        EXPECT_EQ(t.items[i].style, expected[i].style) << "control " << i + 1;
        if (expected[i].atom) {
            EXPECT_TRUE(t.items[i].windowClass.isOrdinal) << "control " << i + 1;
            EXPECT_EQ(t.items[i].windowClass.ordinal, expected[i].atom) << "control " << i + 1;
        }
    }
    EXPECT_EQ(t.items[17].exStyle, 0x200u);
    EXPECT_EQ(t.items[18].windowClass.text, L"msctls_trackbar32");
    // The ICON statement names its picture by number, so the title holds the ordinal 1 and no
    // text.
    EXPECT_TRUE(t.items[16].title.isOrdinal);
    EXPECT_EQ(t.items[16].title.ordinal, 1);
    // A classic template has 16-bit ids, so -1 is cut to 0xFFFF.
    EXPECT_EQ(t.items[19].id, 0xFFFFu) << "IDC_STATIC in a classic template";
}

TEST(ResourceCompiler, MenuTemplateBytes)
{
    Compiled c = CompileText("1 MENU\nBEGIN\n"
                             "  POPUP \"&F\"\n  BEGIN\n"
                             "    MENUITEM \"&O\", 5, CHECKED\n"
                             "    MENUITEM SEPARATOR\n"
                             "  END\n"
                             "  MENUITEM \"&H\", 6, GRAYED INACTIVE\n"
                             "END\n");
    ASSERT_EQ(c.error, "");
    Le e;
    e.W(0).W(0);
    // A popup has flags and text but no id word, unlike the items after it.
    e.W(0x10).S(u"&F");
    e.W(0x08).W(5).S(u"&O");
    // 0x80 marks the last item of its level. The separator ends the popup and so carries it;
    // otherwise it has a zero id and an empty text.
    e.W(0x80).W(0).S(u"");
    // Last of the top level, with GRAYED and INACTIVE adding 1 and 2. The script separates those
    // two by a space, which is accepted like a comma.
    e.W(0x80 | 0x03).W(6).S(u"&H");
    EXPECT_EQ(DataOf(c, 4, 1), e.b);
}

TEST(ResourceCompiler, ExtendedMenuReadsBack)
{
    // The separator leaves its id empty between two commas, which must not shift the type into the
    // id's place.
    Compiled c = CompileText("1 MENUEX\nBEGIN\n"
                             "  POPUP \"&File\", 100, MFT_STRING, MFS_ENABLED, 55\n  BEGIN\n"
                             "    MENUITEM \"&Open\", 101, MFT_STRING, MFS_GRAYED\n"
                             "    MENUITEM \"\", , MFT_SEPARATOR\n"
                             "    MENUITEM \"R&adio\", 102, MFT_RADIOCHECK, MFS_CHECKED\n"
                             "  END\n"
                             "END\n");
    ASSERT_EQ(c.error, "");
    Bytes d = DataOf(c, 4, 1);
    VnRes::MenuTemplate m;
    ASSERT_TRUE(VnRes::ParseMenuTemplate(d.data(), d.size(), m));
    EXPECT_TRUE(m.extended);
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_TRUE(m.items[0].popup);
    EXPECT_EQ(m.items[0].id, 100u);
    EXPECT_EQ(m.items[0].helpId, 55u);
    ASSERT_EQ(m.items[0].children.size(), 3u);
    EXPECT_EQ(m.items[0].children[0].text, L"&Open");
    // MFS_GRAYED is the value 3, so a test for a single bit would not describe it fully.
    EXPECT_EQ(m.items[0].children[0].state, 3u);
    EXPECT_TRUE(m.items[0].children[1].separator);
    EXPECT_EQ(m.items[0].children[2].type, 0x200u);
    EXPECT_EQ(m.items[0].children[2].state, 8u);
}

TEST(ResourceCompiler, AcceleratorEntriesAreEightBytes)
{
    Compiled c = CompileText("1 ACCELERATORS\nBEGIN\n"
                             "  \"a\", 10, VIRTKEY, SHIFT, ALT\n"
                             "  \"^Z\", 11\n"
                             "  \"b\", 12\n"
                             "  66, 13, ASCII, NOINVERT\n"
                             "  VK_DELETE, 14, VIRTKEY, CONTROL\n"
                             "END\n");
    ASSERT_EQ(c.error, "");
    Le e;
    // With VIRTKEY the letter is stored in upper case, since virtual key codes for letters are the
    // capitals. The fourth word fills the entry up to eight bytes.
    e.W(0x01 | 0x04 | 0x10).W('A').W(10).W(0);
    // '^' makes a control character: 'Z' is 90, and 90 - 64 = 26.
    e.W(0).W(26).W(11).W(0);
    // Without VIRTKEY the character keeps its case.
    e.W(0).W('b').W(12).W(0);
    e.W(0x02).W(66).W(13).W(0);
    // 0x80 marks the last entry of the table, on top of the flags for VIRTKEY and CONTROL.
    e.W(0x80 | 0x01 | 0x08).W(0x2E).W(14).W(0);
    EXPECT_EQ(DataOf(c, 9, 1), e.b);
}

TEST(ResourceCompiler, ToolbarResource)
{
    Compiled c = CompileText("#define ID_A 100\n1 TOOLBAR 16, 15\nBEGIN\n BUTTON ID_A\n SEPARATOR\n BUTTON ID_A + 1\nEND\n");
    ASSERT_EQ(c.error, "");
    // A version of 1, the button size, the number of entries, then the ids. The separator counts
    // as an entry and is stored as 0.
    EXPECT_EQ(DataOf(c, 241, 1), Le().W(1).W(16).W(15).W(3).W(100).W(0).W(101).b);
}

TEST(ResourceCompiler, RawDataWordsDwordsAndStrings)
{
    Compiled c = CompileText("1 RCDATA\nBEGIN\n 0x1234, 0x56789ABCL, \"xy\\0\", L\"z\", -1, 'A'\nEND\n"
                             "2 RCDATA DISCARDABLE { 1 2 3 }\n");
    ASSERT_EQ(c.error, "");
    // A plain number takes a word and one with an L suffix takes four bytes. Strings get no
    // terminator unless the script writes \0, so "xy\0" is three bytes and L"z" just two.
    EXPECT_EQ(DataOf(c, 10, 1), (Bytes { 0x34, 0x12, 0xBC, 0x9A, 0x78, 0x56, 'x', 'y', 0, 'z', 0, 0xFF, 0xFF, 'A', 0 }));
    // Commas may be left out, and the old memory attribute DISCARDABLE adds nothing to the data.
    EXPECT_EQ(DataOf(c, 10, 2), (Bytes { 1, 0, 2, 0, 3, 0 }));
}

TEST(ResourceCompiler, DefineExpressions)
{
    Compiled c = CompileText("#define BASE (WM_USER+1)\n"
                             "#define TWICE(x) ((x) * 2)\n"
                             "#define FLAGS (WS_CHILD | WS_VISIBLE)\n"
                             "#define NAME \"text\"\n"
                             "1 RCDATA BEGIN BASE, TWICE(BASE), FLAGS + 0L, (0x10 | 0x01) & ~1, 7 % 4, 1 << 3, "
                             "MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), NAME END\n");
    ASSERT_EQ(c.error, "");
    // BASE is 0x400 + 1 and TWICE doubles it to 0x802. The 0L makes the whole FLAGS sum a DWORD.
    // (0x10 | 0x01) & ~1 drops the low bit, leaving 0x10.
    EXPECT_EQ(DataOf(c, 10, 1),
              (Le().W(0x401).W(0x802).D(0x50000000).W(0x10).W(3).W(8).W(0x407).B('t').B('e').B('x').B('t').b));
}

TEST(ResourceCompiler, ConditionalsChooseTheBranch)
{
    // Value is the number in the one branch that should be compiled. In the fourth script the
    // skipped part holds an #if of its own: its condition must not be evaluated, yet its #endif
    // must still be paired with it.
    struct Case {
        std::string script;
        uint16_t value;
    } cases[] = {
        { "#define A 3\n#if defined(A) && A > 2\n1 RCDATA {1}\n#else\n1 RCDATA {2}\n#endif\n", 1 },
        { "#ifdef NOPE\n1 RCDATA {1}\n#elif 2 * 3 == 6\n1 RCDATA {2}\n#else\n1 RCDATA {3}\n#endif\n", 2 },
        { "#define X\n#undef X\n#ifndef X\n1 RCDATA {1}\n#endif\n", 1 },
        { "#if 0\n#if garbage(\n#bogus directive\n#endif\n1 RCDATA {9}\n#else\n1 RCDATA {4}\n#endif\n", 4 },
        { "#ifdef RC_INVOKED\n1 RCDATA {5}\n#endif\n", 5 },
        { "#ifdef APSTUDIO_INVOKED\n1 TEXTINCLUDE BEGIN \"x\" END\n#endif\n1 RCDATA {6}\n", 6 },
        { "#if !defined WS_VISIBLE\n1 RCDATA {0}\n#else\n1 RCDATA {7}\n#endif\n", 7 },
        { "#if FROM_CMDLINE == 42\n1 RCDATA {8}\n#endif\n", 8 },
    };
    Vnrc::CompileOptions options;
    // Acts like a definition given on the command line; only the last script uses it.
    options.defines.emplace_back("FROM_CMDLINE", "42");
    for (const Case &k : cases) {
        Compiled c = Compile({ { "main.rc", k.script } }, "main.rc", options);
        ASSERT_EQ(c.error, "") << k.script;
        // Exactly one resource shows that the other branches left nothing behind.
        ASSERT_EQ(c.resources.size(), 1u) << k.script;
        EXPECT_EQ(DataOf(c, 10, 1), Le().W(k.value).b) << k.script;
    }
}

TEST(ResourceCompiler, IncludesResolveBesideTheIncluderAndOnTheIncludePath)
{
    Vnrc::CompileOptions options;
    options.includeDirs.push_back("inc");
    // windows.h and afxres.h are not among these files, so the compiler has to supply them;
    // ID_FILE_NEW comes out as 0xE100. inc/common.rc also includes resource.h, which lies only in
    // res, and that must not fail.
    Compiled c = Compile(
        {
            { "res/main.rc", "#include \"resource.h\"\n#include <windows.h>\n#include \"afxres.h\"\n"
                             "#include \"common.rc\"\nIDR_X RCDATA { ID_VALUE, ID_FILE_NEW }\n" },
            // Headers give only their directives; C declarations in them are skipped.
            { "res/resource.h", "#pragma once\nint unused_declaration(void);\n#define IDR_X 5\n#define ID_VALUE 0x22\n" },
            { "inc/common.rc", "#include \"other.h\"\n#include \"resource.h\"\nIDR_Y RCDATA { OTHER }\n" },
            { "inc/other.h", "#define IDR_Y 6\n#define OTHER 7\n" },
        },
        "res/main.rc", options);
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(DataOf(c, 10, 5), Le().W(0x22).W(0xE100).b);
    EXPECT_EQ(DataOf(c, 10, 6), Le().W(7).b);
}

TEST(ResourceCompiler, NamesAndTypesOfTheScriptsOwn)
{
    Compiled c = CompileText("myName RCDATA {1}\n\"Quoted Name\" 300 {2}\nx \"custom\" {3}\nLogo PNG \"pic.png\"\n"
                             "LANGUAGE LANG_FRENCH, SUBLANG_FRENCH\n4 RCDATA {4}\n"
                             "5 RCDATA LANGUAGE LANG_GERMAN, SUBLANG_GERMAN {5}\n");
    // The picture is not supplied in this first run, so the error must name the line of its
    // statement. The second run adds the file.
    ASSERT_EQ(c.error, "main.rc(4): cannot open file 'pic.png'");
    c = Compile({ { "main.rc", "myName RCDATA {1}\n\"Quoted Name\" 300 {2}\nx \"custom\" {3}\nLogo PNG \"pic.png\"\n"
                               "LANGUAGE LANG_FRENCH, SUBLANG_FRENCH\n4 RCDATA {4}\n"
                               "5 RCDATA LANGUAGE LANG_GERMAN, SUBLANG_GERMAN {5}\n" },
                  { "pic.png", "PNGDATA" } });
    ASSERT_EQ(c.error, "");
    // An empty type stands for RCDATA, number 10. Names are compared in upper case, because the
    // compiler stores them that way.
    auto find = [&](const std::u16string &type, const std::u16string &name) -> const Vnrc::Resource * {
        for (const auto &r : c.resources) {
            bool typeOk = type.empty() ? (!r.type.isName && r.type.number == 10) : (r.type.isName && r.type.name == type);
            if (typeOk && r.name.isName && r.name.name == name) return &r;
        }
        return nullptr;
    };
    EXPECT_NE(find(u"", u"MYNAME"), nullptr);
    EXPECT_NE(find(u"CUSTOM", u"X"), nullptr);
    ASSERT_NE(find(u"PNG", u"LOGO"), nullptr);
    EXPECT_EQ(find(u"PNG", u"LOGO")->data, (Bytes { 'P', 'N', 'G', 'D', 'A', 'T', 'A' }));
    bool quoted = false;
    for (const auto &r : c.resources)
        quoted = quoted || (!r.type.isName && r.type.number == 300 && r.name.name == u"QUOTED NAME");
    EXPECT_TRUE(quoted);
    // A LANGUAGE statement holds for the resources after it, while one inside a resource overrides
    // it for that resource alone.
    EXPECT_NE(c.Find(10, 4, 0x040C), nullptr);
    EXPECT_NE(c.Find(10, 5, 0x0407), nullptr);
}

TEST(ResourceCompiler, VersionInfoTree)
{
    Compiled c = CompileText("VS_VERSION_INFO VERSIONINFO\n"
                             " FILEVERSION 8,0,1,2\n PRODUCTVERSION 8,0\n FILEFLAGSMASK 0x3fL\n"
                             " FILEOS VOS_NT_WINDOWS32\n FILETYPE VFT_DLL\n"
                             "BEGIN\n"
                             "  BLOCK \"StringFileInfo\"\n  BEGIN\n"
                             "    BLOCK \"040904b0\"\n    BEGIN\n"
                             "      VALUE \"FileVersion\", \"8.0.1.2\\0\"\n"
                             "      VALUE \"ProductName\", \"Vectrine\"\n"
                             "    END\n  END\n"
                             "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\n"
                             "END\n");
    ASSERT_EQ(c.error, "");
    Bytes d = DataOf(c, 16, 1);
    // The root's header and key take 38 bytes, filled up to 40, and the fixed block adds 52, which
    // makes 92. The fixed offsets read below need at least this much.
    ASSERT_GE(d.size(), 92u);
    auto w = [&](size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); };
    auto dw = [&](size_t at) { return static_cast<uint32_t>(w(at) | (w(at + 2) << 16)); };

    // Walks the tree, checking that every length fits inside its parent.
    struct Node {
        std::u16string key;
        uint16_t valueLength, type;
        size_t valueAt;
        std::vector<Node> children;
    };
    // Held in a std::function so that it can call itself for the children. Offsets count from the
    // start of the data, so the roundings to four hold at every depth.
    std::function<bool(size_t, size_t, Node &)> read = [&](size_t at, size_t end, Node &n) -> bool {
        uint16_t length = w(at);
        // A node needs 6 bytes for its three words, and must end inside its parent. Refusing a
        // shorter length also keeps the loop over the children moving forward.
        if (length < 6 || at + length > end) return false;
        n.valueLength = w(at + 2);
        n.type = w(at + 4);
        size_t p = at + 6;
        while (p + 1 < at + length && w(p)) {
            n.key += static_cast<char16_t>(w(p));
            p += 2;
        }
        // Steps over the key's terminator and rounds up to four. The root key ends at byte 36, and
        // (36 + 5) & ~3 gives 40.
        p = (p + 2 + 3) & ~size_t(3);
        n.valueAt = p;
        // A text value gives its length in characters, a binary one in bytes.
        p += n.type ? n.valueLength * 2u : n.valueLength;
        p = (p + 3) & ~size_t(3);
        while (p < at + length) {
            Node child;
            if (!read(p, at + length, child)) return false;
            // The length of a node leaves out the padding after it, so the next child starts at
            // the rounded position.
            p = (p + w(p) + 3) & ~size_t(3);
            n.children.push_back(std::move(child));
        }
        return true;
    };
    Node root;
    ASSERT_TRUE(read(0, d.size(), root));
    EXPECT_EQ(w(0), d.size());
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    EXPECT_EQ(root.valueLength, 52);
    EXPECT_EQ(dw(root.valueAt), 0xFEEF04BDu);
    // Version parts are packed two to a DWORD with the first one on top: 8,0 gives 0x00080000 and
    // 1,2 gives 0x00010002. The product version gives just two parts.
    EXPECT_EQ(dw(root.valueAt + 8), 0x00080000u);
    EXPECT_EQ(dw(root.valueAt + 12), 0x00010002u);
    EXPECT_EQ(dw(root.valueAt + 16), 0x00080000u);
    EXPECT_EQ(dw(root.valueAt + 32), 0x40004u); // FILEOS
    EXPECT_EQ(dw(root.valueAt + 36), 2u);       // FILETYPE
    ASSERT_EQ(root.children.size(), 2u);
    const Node &table = root.children[0].children.at(0);
    EXPECT_EQ(table.key, u"040904b0");
    ASSERT_EQ(table.children.size(), 2u);
    EXPECT_EQ(table.children[0].key, u"FileVersion");
    // The script writes \0 itself, and the compiler must not add a second terminator.
    EXPECT_EQ(table.children[0].valueLength, 8) << "seven characters and one terminator";
    EXPECT_EQ(table.children[0].type, 1);
    const Node &translation = root.children[1].children.at(0);
    EXPECT_EQ(translation.type, 0);
    EXPECT_EQ(translation.valueLength, 4);
    // Two words read as one: language 0x0409 below and code page 1200, which is 0x04B0, above.
    EXPECT_EQ(dw(translation.valueAt), 0x04B00409u);
}

TEST(ResourceCompiler, BitmapsBecomePackedDibs)
{
    std::string bmp = Bmp(2, 2, 24);
    Compiled c = Compile({ { "main.rc", "1 BITMAP \"pic.bmp\"\n2 BITMAP res\\gap.bmp\n" },
                           { "pic.bmp", bmp },
                           { "res/gap.bmp", Bmp(8, 1, 1, 0, 6) } });
    ASSERT_EQ(c.error, "");
    // The resource is the file without its 14-byte file header.
    EXPECT_EQ(DataOf(c, 2, 1), Bytes(bmp.begin() + 14, bmp.end()));
    // A gap between the colour table and the bits is closed up.
    Bytes gap = DataOf(c, 2, 2);
    std::string file = Bmp(8, 1, 1, 0, 6);
    // Keeps the 40-byte header and two colours of 4 bytes, leaves out the 6 gap bytes, and then
    // takes the single 4-byte row from the end of the file.
    Bytes expected(file.begin() + 14, file.begin() + 14 + 40 + 8);
    expected.insert(expected.end(), file.end() - 4, file.end());
    EXPECT_EQ(gap, expected);
}

TEST(ResourceCompiler, BadBitmapsAreCompileErrors)
{
    // Takes its own copy, so each case damages one field and good stays intact. The offsets used
    // are 10 for the pixel position, 14 for the header size, 18 and 22 for width and height, and
    // 46 for the colour count.
    auto withHeader = [](std::string f, size_t at, uint32_t v) {
        Put32(f, at, v);
        return f;
    };
    std::string good = Bmp(4, 4, 8);
    // The largest case needs 65000 * 4 * 65000 = 16,900,000,000 bytes, more than 32 bits can hold,
    // so it must be refused as too large and not by a wrapped size. An 8-bit bitmap can have 256
    // colours, so 300 is too many.
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        { "BM", "file is too short to be a bitmap" },
        { "XX" + good.substr(2), "no BM signature" },
        { withHeader(good, 18, 0), "bitmap width 0 is not valid" },
        { withHeader(good, 22, 0), "bitmap height 0 is not valid" },
        { withHeader(good, 14, 20), "unknown bitmap header size 20" },
        { Bmp(4, 4, 3), "bitmap bit count 3 is not valid" },
        { withHeader(good, 46, 300), "colour table has 300 entries" },
        { good.substr(0, good.size() - 1), "pixel data is truncated" },
        { withHeader(good, 10, static_cast<uint32_t>(good.size() + 10)), "pixel offset" },
        { withHeader(withHeader(good, 18, 1000), 22, 1000), "pixel data is truncated" },
        { withHeader(withHeader(Bmp(4, 4, 32), 18, 65000), 22, 65000), "bitmap is too large" },
    };
    for (const Case &k : cases) {
        Compiled c = Compile({ { "main.rc", "\n1 BITMAP \"bad.bmp\"\n" }, { "bad.bmp", k.file } });
        EXPECT_EQ(c.error.rfind("main.rc(2): bad.bmp: ", 0), 0u) << c.error;
        EXPECT_NE(c.error.find(k.message), std::string::npos) << c.error;
    }
}

TEST(ResourceCompiler, IconsAndCursorsBecomeGroupsAndImages)
{
    Compiled c = Compile({ { "main.rc", "1 ICON \"a.ico\"\nAPP ICON \"a.ico\"\n1 CURSOR \"a.cur\"\n" },
                           { "a.ico", IconFile(false) },
                           { "a.cur", IconFile(true) } });
    ASSERT_EQ(c.error, "");
    Bytes image = IconImage();
    EXPECT_EQ(DataOf(c, 3, 1), image);
    // Both statements use the same file, yet its image is stored twice, under ids 1 and 2. Cursor
    // images count separately and start at 1 again.
    EXPECT_EQ(DataOf(c, 3, 2), image) << "each icon statement numbers its own images";
    Bytes group = DataOf(c, 14, 1);
    std::vector<VnRes::GroupIconEntry> entries;
    ASSERT_TRUE(VnRes::ParseGroupIcon(group.data(), group.size(), false, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].width, 2);
    EXPECT_EQ(entries[0].height, 2);
    EXPECT_EQ(entries[0].bitCount, 32);
    EXPECT_EQ(entries[0].bytesInRes, image.size());
    // This id links the group to its image resource, so it must match the number the image was
    // stored under.
    EXPECT_EQ(entries[0].id, 1);

    Bytes cursor = DataOf(c, 1, 1);
    // A cursor image has its hot spot as two words in front, so 64 bytes become 68 and the size in
    // the group has to include them.
    ASSERT_EQ(cursor.size(), image.size() + 4);
    EXPECT_EQ(Bytes(cursor.begin(), cursor.begin() + 4), (Bytes { 1, 0, 1, 0 })) << "hot spot first";
    Bytes cursorGroup = DataOf(c, 12, 1);
    ASSERT_TRUE(VnRes::ParseGroupIcon(cursorGroup.data(), cursorGroup.size(), true, entries));
    ASSERT_EQ(entries.size(), 1u);
    // A cursor group gives the doubled height of colour rows and mask rows, while the icon group
    // above gives the 2 of the picture.
    EXPECT_EQ(entries[0].height, 4);
    EXPECT_EQ(entries[0].bytesInRes, image.size() + 4);

    // The entry points to 22 + 1000 = 1022 in a file of 86 bytes.
    Compiled bad = Compile({ { "main.rc", "1 ICON \"bad.ico\"\n" }, { "bad.ico", IconFile(false, 1000) } });
    EXPECT_EQ(bad.error, "main.rc(1): bad.ico: icon image 1 lies outside the file");
}

TEST(ResourceCompiler, ErrorsGiveFileAndLine)
{
    // Messages are compared whole. An unclosed #if is reported at its own line, an unfinished
    // string table at the last line of the file, and an error in an included file under that
    // file's name.
    struct Case {
        std::map<std::string, std::string> files;
        std::string expected;
    } cases[] = {
        { { { "main.rc", "1 DIALOG 0, 0, 10, 10\nBEGIN\n  FOOBAR 1, 2\nEND\n" } },
          "main.rc(3): unknown control statement 'FOOBAR'" },
        { { { "main.rc", "STRINGTABLE\nBEGIN\n 1 \"a\"\n" } },
          "main.rc(3): end of file inside a string table (missing END?)" },
        { { { "main.rc", "1 RCDATA\nBEGIN\n  1, UNDEFINED_ID\nEND\n" } },
          "main.rc(3): undefined symbol 'UNDEFINED_ID' for data" },
        { { { "main.rc", "STRINGTABLE BEGIN 1 \"a\"\n 1 \"b\" END\n" } }, "main.rc(2): string id 1 is defined twice" },
        { { { "main.rc", "1 RCDATA {1}\n1 RCDATA {2}\n" } },
          "main.rc(2): resource 1 of type 10 (language 0x0409) is defined twice" },
        { { { "main.rc", "\n#include \"missing.h\"\n" } }, "main.rc(2): cannot open include file 'missing.h'" },
        { { { "main.rc", "#include \"bad.h\"\n" }, { "bad.h", "\n#if 1\n" } }, "bad.h(2): #if without #endif" },
        { { { "main.rc", "#include \"bad.rc\"\n" }, { "bad.rc", "1 RCDATA {1}\n\n1 MENU BEGIN END\n" } },
          "bad.rc(3): menu has no items" },
        { { { "main.rc", "#error stop here\n" } }, "main.rc(1): #error stop here" },
        { { { "main.rc", "1 RCDATA BEGIN \"abc END\n" } }, "main.rc(1): string not closed on its line" },
        { { { "main.rc", "1 RCDATA BEGIN 70000 END\n" } },
          "main.rc(1): value 70000 does not fit in a WORD; write it with an L suffix for a DWORD" },
        { { { "main.rc", "1 BITMAP \"missing.bmp\"\n" } }, "main.rc(1): cannot open file 'missing.bmp'" },
        { { { "main.rc", "1 MENU\nBEGIN\n POPUP \"x\"\n BEGIN\n END\nEND\n" } }, "main.rc(3): popup menu has no items" },
        { { { "main.rc", "1 ACCELERATORS BEGIN \"ab\", 1 END\n" } },
          "main.rc(1): accelerator key must be one character or '^' and a letter" },
        { { { "main.rc", "#if 1 +\n#endif\n" } }, "main.rc(1): expression expected at end of line" },
        { { { "main.rc", "1 RCDATA {1}\n/* open comment\n" } }, "main.rc(2): comment not closed at end of file" },
        { { { "main.rc", "1 DIALOGEX 0, 0, 10, 10\nSTYLE DS_SETFONT\nBEGIN\nEND\n" } },
          "main.rc(1): dialog style has DS_SETFONT but the dialog has no FONT" },
        { { { "main.rc", "#define F(a, b) a\n1 RCDATA { F(1) }\n" } }, "main.rc(2): macro 'F' expects 2 argument(s)" },
        { { { "main.rc", "1 RCDATA { 1 / 0 }\n" } }, "main.rc(1): division by zero in expression" },
        { { { "main.rc", "1 DIALOG 0, 0, 10\nBEGIN\nEND\n" } }, "main.rc(2): expected ',' after the width, found 'BEGIN'" },
        { { { "main.rc", "#include \"main.rc\"\n" } }, "main.rc(1): #include nested too deeply (recursive include?)" },
        { { { "main.rc", "1 DIALOG 70000, 0, 10, 10\nBEGIN\nEND\n" } }, "main.rc(1): x 70000 is out of range" },
    };
    for (const Case &k : cases) {
        Compiled c = Compile(k.files);
        EXPECT_EQ(c.error, k.expected);
    }
}

TEST(ResourceCompiler, HostileScriptsFailCleanly)
{
    std::string bomb = "#define A0 1\n";
    for (int i = 0; i < 40; ++i)
        bomb += "#define A" + std::to_string(i + 1) + " A" + std::to_string(i) + " A" + std::to_string(i) + "\n";
    bomb += "1 RCDATA { A40 }\n";
    // The long runs of '(' and '-' would nest one call per character in a recursive parser, so a
    // depth limit must stop them before the stack runs out. SELF is not expanded inside its own
    // expansion, so it ends as an undefined symbol and not in an endless loop.
    struct Case {
        std::string script;
        std::string expected;
    } cases[] = {
        { "1 RCDATA { " + std::string(5000, '(') + "1" + std::string(5000, ')') + " }\n",
          "main.rc(1): expression nested too deeply" },
        { "#if " + std::string(5000, '-') + "1\n#endif\n", "main.rc(1): expression nested too deeply" },
        { bomb, "main.rc(42): macro expansion is too large" },
        { "#define SELF SELF + 1\n1 RCDATA { SELF }\n", "main.rc(2): undefined symbol 'SELF' for data" },
    };
    for (const Case &k : cases) EXPECT_EQ(CompileText(k.script).error, k.expected);

    std::string menu = "1 MENU BEGIN ";
    for (int i = 0; i < 100; ++i) menu += "POPUP \"x\" BEGIN ";
    menu += "MENUITEM \"a\", 1 ";
    // One END for each of the 100 popups and one for the menu, so that depth is the only fault in
    // the script.
    for (int i = 0; i < 101; ++i) menu += "END ";
    EXPECT_EQ(CompileText(menu).error, "main.rc(1): menus nested too deeply");
}

TEST(ResourceCompiler, CommandLineReportsErrorsAndWritesSources)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("vnrc-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which writes and closes the
    // file before vnrc reads it.
    std::ofstream(dir / "bad.rc") << "1 RCDATA\nBEGIN\n  NOT_DEFINED\nEND\n";
    std::ofstream(dir / "ids.h") << "#define IDS_A 1\n";
    std::ofstream(dir / "good.rc") << "#include \"ids.h\"\nSTRINGTABLE { IDS_A \"a\" }\n";

    // Runs vnrc with the arguments and returns its exit status, or -1 if it did not start or did
    // not exit normally. Its error output is put in errors.
    auto run = [&](std::vector<std::string> args, std::string &errors) {
        args.insert(args.begin(), VN_VNRC_PATH);
        // The pointers lead into the strings of args, so args must not change after this. The list
        // has to end with a null pointer.
        std::vector<char *> argv;
        for (auto &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string errFile = (dir / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Error output goes to a file emptied for each run. Unlike a pipe, it cannot fill up and
        // block the child while the test waits for it.
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        // Waits before reading, so that the messages are complete.
        waitpid(pid, &status, 0);
        std::ifstream in(errFile);
        std::stringstream ss;
        ss << in.rdbuf();
        errors = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    std::string errors;
    std::string bad = (dir / "bad.rc").string();
    EXPECT_EQ(run({ "-o", (dir / "bad.cpp").string(), bad }, errors), 1);
    // The message names the script by the path given on the command line.
    EXPECT_EQ(errors, bad + "(3): undefined symbol 'NOT_DEFINED' for data\n");
    // A failed compilation must leave no source behind that a build could take as up to date.
    EXPECT_FALSE(fs::exists(dir / "bad.cpp"));

    EXPECT_EQ(run({ "-o", (dir / "good.cpp").string(), "--depfile", (dir / "good.d").string(),
                    (dir / "good.rc").string() },
                  errors),
              0)
        << errors;
    EXPECT_TRUE(fs::exists(dir / "good.cpp"));
    std::ifstream dep(dir / "good.d");
    std::stringstream deps;
    deps << dep.rdbuf();
    // The dependency file has to name included headers, so that a change in ids.h leads to a new
    // compilation.
    EXPECT_NE(deps.str().find("ids.h"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace VnResourceCompilerTest
