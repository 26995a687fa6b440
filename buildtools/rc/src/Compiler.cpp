/*
 * Turns a script into a sorted list of resources. CompileScript preprocesses the text, then
 * ScriptCompiler reads the tokens one statement at a time, and finished resources go through Add,
 * which refuses duplicates. Strings are gathered aside while statements are read and become
 * resources only after the last one, because several tables may fill the same block. Data files
 * are found and recorded as dependencies in ReadDataFile. Errors go to the cursor's Fail, which
 * the code relies on not to return.
 */
#include "Compiler.h"

#include "ByteWriter.h"
#include "ImageFiles.h"
#include "Preprocessor.h"
#include "Statements.h"
#include "Text.h"
#include "TokenCursor.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace Vnrc {
namespace {

// Type keywords whose resources are a file's bytes as they are.
const struct { const char *keyword; uint16_t type; } kFileTypes[] = {
    { "FONT", kRtFont }, { "HTML", kRtHtml }, { "MANIFEST", kRtManifest }, { "MESSAGETABLE", kRtMessageTable },
    { "PLUGPLAY", kRtPlugPlay }, { "VXD", kRtVxd }, { "ANICURSOR", kRtAniCursor }, { "ANIICON", kRtAniIcon },
};

// Serves one compilation: it keeps references to the file system, script and options, which must
// outlive it, and Run moves the results out of it.
class ScriptCompiler {
public:
    ScriptCompiler(FileSystem &fs, const PreprocessedScript &script, const CompileOptions &options)
        : m_fs(fs), m_script(script), m_options(options), m_cursor(script), m_language(options.defaultLanguage)
    {
        // Starts with what the preprocessor read; ReadDataFile appends the data files.
        m_dependencies = script.dependencies;
    }

    CompileResult Run();

private:
    void Statement();
    void StringTable();
    void TypedResource(const ResourceId &name, const Token &nameToken);
    void FileResource(const ResourceId &type, const ResourceId &name, const Token &nameToken, uint16_t language);
    void IconOrCursor(bool cursor, const ResourceId &name, const Token &nameToken, uint16_t language);
    std::string ReadDataFile(const std::string &name, const Token &where);
    void Add(const ResourceId &type, const ResourceId &name, uint16_t language, std::vector<uint8_t> data,
             const Token &where);
    void SkipBlock();

    FileSystem &m_fs;
    const PreprocessedScript &m_script;
    const CompileOptions &m_options;
    TokenCursor m_cursor;
    // Applies to the resources that follow, until the next LANGUAGE statement. Each resource works
    // on its own copy, so a language option inside one does not leak into the next.
    uint16_t m_language;
    std::vector<Resource> m_resources;
    std::set<std::tuple<ResourceId, ResourceId, uint16_t>> m_keys;
    // String table blocks by (language, block number).
    std::map<std::pair<uint16_t, uint16_t>, std::array<std::optional<std::u16string>, 16>> m_strings;
    // The first string token of each block, so that an error about the generated resource has a
    // place to point at.
    std::map<std::pair<uint16_t, uint16_t>, Token> m_stringBlockWhere;
    // Image ids are counted over the whole script, not per file, because the images of all groups
    // share one id space for each type.
    uint16_t m_nextIconId { 1 };
    uint16_t m_nextCursorId { 1 };
    std::vector<std::string> m_dependencies;
};

CompileResult ScriptCompiler::Run()
{
    while (!m_cursor.AtEnd()) Statement();
    // Each block is written as 16 entries in slot order, a length and then that many characters
    // with no terminating zero. An unused slot still writes a zero length, since a reader finds a
    // string by counting past the ones before it.
    for (auto &[key, block] : m_strings) {
        ByteWriter w;
        for (const auto &s : block) {
            w.U16(static_cast<uint16_t>(s ? s->size() : 0));
            if (s)
                for (char16_t ch : *s) w.U16(ch);
        }
        // Block numbers start at 0 but resource numbers at 1: string 100 lies in block 6 (100 >>
        // 4), slot 4, and so goes into resource 7.
        Add(ResourceId::Number(kRtString), ResourceId::Number(static_cast<uint16_t>(key.second + 1)), key.first,
            w.Take(), m_stringBlockWhere[key]);
    }
    // Sorting comes after the string blocks are added, so that they take their place in the order
    // too.
    std::sort(m_resources.begin(), m_resources.end(), ResourceOrder);
    CompileResult result;
    result.resources = std::move(m_resources);
    result.dependencies = std::move(m_dependencies);
    return result;
}

void ScriptCompiler::Add(const ResourceId &type, const ResourceId &name, uint16_t language,
                         std::vector<uint8_t> data, const Token &where)
{
    // The set refuses a triple it already holds. The same type and name in another language is a
    // different key and is accepted.
    if (!m_keys.insert({ type, name, language }).second)
        m_cursor.Fail(where, "resource " + name.Describe() + " of type " + type.Describe() + " (language 0x"
                                 + [&] {
                                       char buf[8];
                                       std::snprintf(buf, sizeof buf, "%04X", language);
                                       return std::string(buf);
                                   }()
                                 + ") is defined twice");
    if (data.size() > 0x7FFFFFFF) m_cursor.Fail(where, "resource is too large");
    m_resources.push_back(Resource { type, name, language, std::move(data) });
}

void ScriptCompiler::Statement()
{
    TokenCursor &c = m_cursor;
    // Stays bound to the statement's first token while the cursor moves on, and serves as the
    // error position of the whole resource.
    const Token &t = c.Peek();
    if (c.AcceptKeyword("LANGUAGE")) {
        uint32_t primary = c.Word("language");
        c.ExpectComma("between language and sublanguage");
        uint32_t sub = c.Word("sublanguage");
        // The primary language takes the low 10 bits and the sublanguage the bits above: LANGUAGE
        // 9, 1 gives (1 << 10) | 9 = 0x0409.
        m_language = static_cast<uint16_t>((sub << 10) | (primary & 0x3FF));
        return;
    }
    if (c.AcceptKeyword("STRINGTABLE")) {
        StringTable();
        return;
    }
    // The value is read only to get past it; nothing of it reaches the output.
    if (c.IsKeyword("VERSION") || c.IsKeyword("CHARACTERISTICS")) {
        c.Next();
        c.Dword("option value");
        return;
    }
    // These three signs may open a numeric expression, so a resource name can start with them;
    // other punctuation cannot begin a statement.
    if (t.kind == TokenKind::Punct && !t.IsPunct("(") && !t.IsPunct("-") && !t.IsPunct("~"))
        c.Fail(t, "expected a resource statement, found '" + t.text + "'");
    ResourceId name = c.NameOrOrdinal("resource name");
    TypedResource(name, t);
}

void ScriptCompiler::StringTable()
{
    TokenCursor &c = m_cursor;
    uint16_t language = m_language;
    c.SkipMemoryFlags();
    // Options before BEGIN may change the local language, which then holds for this table alone.
    while (c.ResourceOption(language)) {
    }
    c.ExpectBegin("for the string table");
    for (;;) {
        c.CheckNotAtEnd("a string table");
        if (c.AcceptEnd()) return;
        const Token &idToken = c.Peek();
        // Read as a 64-bit number so that the range check sees the real value before it is
        // narrowed to 16 bits.
        int64_t id = c.Number("string id").value;
        if (id < 0 || id > 0xFFFF) c.Fail(idToken, "string id " + std::to_string(id) + " is not between 0 and 65535");
        // The comma between id and text is optional.
        c.AcceptPunct(",");
        std::u16string text = c.String("the string");
        // Run writes the length as a 16-bit count, so a longer string would be cut short there.
        if (text.size() > 0xFFFF) c.Fail(idToken, "string is longer than 65535 characters");
        // The upper 12 bits of the id choose the block and the low 4 the slot: id 0x123 goes to
        // block 0x12, slot 3.
        auto key = std::make_pair(language, static_cast<uint16_t>(id >> 4));
        auto &slot = m_strings[key][id & 15];
        // m_strings spans the whole script, so this also catches an id repeated in a different
        // table of the same language.
        if (slot) c.Fail(idToken, "string id " + std::to_string(id) + " is defined twice");
        slot = std::move(text);
        // emplace leaves an existing entry alone, so the block keeps the position of its first
        // string.
        m_stringBlockWhere.emplace(key, idToken);
    }
}

// Passes over everything up to the matching end, counting nested blocks, without looking at the
// content.
void ScriptCompiler::SkipBlock()
{
    TokenCursor &c = m_cursor;
    while (!c.AtEnd() && !c.AtBegin()) c.Next();
    // This consumes the opening token, hence the depth of 1 below. If the script ended before a
    // block was found, the error is raised here.
    c.ExpectBegin("for the block");
    int depth = 1;
    while (depth > 0) {
        c.CheckNotAtEnd("a block");
        if (c.AtBegin()) ++depth;
        else if (c.IsKeyword("END") || c.Peek().IsPunct("}")) --depth;
        // Also steps over the closing token that brought the depth to 0, leaving the cursor on the
        // next statement.
        c.Next();
    }
}

void ScriptCompiler::TypedResource(const ResourceId &name, const Token &nameToken)
{
    TokenCursor &c = m_cursor;
    uint16_t language = m_language;
    const Token &typeToken = c.Peek();
    // Captures language by reference on purpose. The data argument is compiled before the body
    // runs, so a LANGUAGE option that CompileDialog stores in language is already in place when
    // Add reads it.
    auto block = [&](uint16_t type, std::vector<uint8_t> data) {
        Add(ResourceId::Number(type), name, language, std::move(data), nameToken);
    };
    if (typeToken.kind == TokenKind::Identifier) {
        // Both dialog forms share one resource type; the flag only selects the layout of the
        // bytes, which the reader tells apart by the extended header.
        if (c.AcceptKeyword("DIALOG")) return block(kRtDialog, CompileDialog(c, false, language));
        if (c.AcceptKeyword("DIALOGEX")) return block(kRtDialog, CompileDialog(c, true, language));
        if (c.AcceptKeyword("MENU")) return block(kRtMenu, CompileMenu(c, false, language));
        if (c.AcceptKeyword("MENUEX")) return block(kRtMenu, CompileMenu(c, true, language));
        if (c.AcceptKeyword("ACCELERATORS")) return block(kRtAccelerator, CompileAccelerators(c, language));
        if (c.AcceptKeyword("TOOLBAR")) return block(kRtToolbar, CompileToolbar(c, language));
        if (c.AcceptKeyword("VERSIONINFO")) return block(kRtVersion, CompileVersionInfo(c, language));
        if (c.AcceptKeyword("ICON")) return IconOrCursor(false, name, nameToken, language);
        if (c.AcceptKeyword("CURSOR")) return IconOrCursor(true, name, nameToken, language);
        if (c.AcceptKeyword("BITMAP")) {
            c.SkipMemoryFlags();
            // FileName points this at the file name's token, so errors about the file are reported
            // there and not at the resource name.
            const Token *where = nullptr;
            std::string file = c.FileName(&where);
            std::string bytes = ReadDataFile(file, *where);
            std::vector<uint8_t> dib;
            // The converter reports failure as text; an empty result means success.
            std::string error = BitmapFileToPackedDib(bytes, dib);
            if (!error.empty()) c.Fail(*where, file + ": " + error);
            return block(kRtBitmap, std::move(dib));
        }
        if (c.AcceptKeyword("RCDATA")) return FileResource(ResourceId::Number(kRtRcData), name, nameToken, language);
        if (c.AcceptKeyword("DLGINIT")) return FileResource(ResourceId::Number(kRtDlgInit), name, nameToken, language);
        // The named file is not opened: the resource's data is the name itself, followed by a zero
        // byte.
        if (c.AcceptKeyword("DLGINCLUDE")) {
            c.SkipMemoryFlags();
            const Token *where = nullptr;
            std::string file = c.FileName(&where);
            std::vector<uint8_t> data(file.begin(), file.end());
            data.push_back(0);
            return block(kRtDlgInclude, std::move(data));
        }
        if (c.AcceptKeyword("DESIGNINFO")) {
            SkipBlock(); // the dialog editor's layout notes; nothing at run time
            return;
        }
        for (const auto &ft : kFileTypes) {
            if (c.AcceptKeyword(ft.keyword)) {
                c.SkipMemoryFlags();
                const Token *where = nullptr;
                std::string file = c.FileName(&where);
                return block(ft.type, [&] {
                    std::string bytes = ReadDataFile(file, *where);
                    return std::vector<uint8_t>(bytes.begin(), bytes.end());
                }());
            }
        }
        // Without this check the keyword would be taken below as the name of a custom type.
        if (c.IsKeyword("STRINGTABLE") || c.IsKeyword("LANGUAGE"))
            c.Fail(typeToken, "'" + typeToken.text + "' cannot follow a resource name");
    }
    if (typeToken.kind == TokenKind::End) c.Fail(nameToken, "resource type expected after the name");
    if (typeToken.kind == TokenKind::Punct && !typeToken.IsPunct("(") && !typeToken.IsPunct("-")
        && !typeToken.IsPunct("~"))
        c.Fail(typeToken, "resource type expected, found '" + typeToken.text + "'");
    // A type of the script's own: a number, a name or a string.
    ResourceId type = c.NameOrOrdinal("resource type");
    // Number 0 is refused only for a numeric type; a named type skips the test.
    if (!type.isName && type.number == 0) c.Fail(typeToken, "resource type 0 is not valid");
    FileResource(type, name, nameToken, language);
}

// Raw data: BEGIN ... END inline, or a file's bytes.
void ScriptCompiler::FileResource(const ResourceId &type, const ResourceId &name, const Token &nameToken,
                                  uint16_t language)
{
    TokenCursor &c = m_cursor;
    c.SkipMemoryFlags();
    // language is this function's own copy, so options read here affect this resource only.
    while (c.ResourceOption(language)) {
    }
    std::vector<uint8_t> data;
    if (c.AtBegin()) {
        data = CompileRawData(c);
    } else {
        const Token *where = nullptr;
        std::string file = c.FileName(&where);
        std::string bytes = ReadDataFile(file, *where);
        data.assign(bytes.begin(), bytes.end());
    }
    Add(type, name, language, std::move(data), nameToken);
}

// Splits one file into a resource per image, under generated ids, and a group resource under the
// script's name that lists those ids with each image's size and depth.
void ScriptCompiler::IconOrCursor(bool cursor, const ResourceId &name, const Token &nameToken, uint16_t language)
{
    TokenCursor &c = m_cursor;
    c.SkipMemoryFlags();
    const Token *where = nullptr;
    std::string file = c.FileName(&where);
    std::string bytes = ReadDataFile(file, *where);
    std::vector<IconImage> images;
    std::string error = ReadIconFile(bytes, cursor, images);
    if (!error.empty()) c.Fail(*where, file + ": " + error);

    ByteWriter group;
    // The group header is a zero, the kind (1 icon, 2 cursor) and the number of entries that
    // follow.
    group.U16(0);
    group.U16(cursor ? 2 : 1);
    group.U16(static_cast<uint16_t>(images.size()));
    for (const IconImage &img : images) {
        uint16_t &next = cursor ? m_nextCursorId : m_nextIconId;
        // Tested before the increment, so the 16-bit counter cannot wrap to 0 and hand out ids
        // again.
        if (next == 0xFFFF) c.Fail(*where, "too many icon or cursor images");
        uint16_t id = next++;
        if (cursor) {
            // A cursor image carries its hotspot as two words in front of the pixels. That is why
            // its size in the group entry is 4 bytes more than the image data.
            ByteWriter w;
            w.U16(img.hotspotX);
            w.U16(img.hotspotY);
            w.Bytes(img.data);
            group.U16(img.width);
            // A cursor entry counts the colour and mask halves together, so a cursor 32 pixels
            // high is listed as 64.
            group.U16(static_cast<uint16_t>(img.height * 2));
            group.U16(img.planes);
            group.U16(img.bitCount);
            group.U32(static_cast<uint32_t>(img.data.size() + 4));
            group.U16(id);
            Add(ResourceId::Number(kRtCursor), ResourceId::Number(id), language, w.Take(), nameToken);
        } else {
            // The icon entry has one byte for each dimension, and 256 does not fit; the format
            // writes it as 0.
            group.U8(static_cast<uint8_t>(img.width == 256 ? 0 : img.width));
            group.U8(static_cast<uint8_t>(img.height == 256 ? 0 : img.height));
            group.U8(img.colorCount);
            group.U8(0);
            group.U16(img.planes);
            group.U16(img.bitCount);
            group.U32(static_cast<uint32_t>(img.data.size()));
            group.U16(id);
            Add(ResourceId::Number(kRtIcon), ResourceId::Number(id), language, img.data, nameToken);
        }
    }
    // The number of images is known from the start, but the entries need the ids given out in the
    // loop, so the group is added last.
    Add(ResourceId::Number(cursor ? kRtGroupCursor : kRtGroupIcon), name, language, group.Take(), nameToken);
}

// Looks beside the file that holds the statement, then beside the main script, then in the include
// directories in their given order. The first existing file wins.
std::string ScriptCompiler::ReadDataFile(const std::string &name, const Token &where)
{
    std::vector<std::string> dirs;
    dirs.push_back(DirectoryOf(m_cursor.FileOf(where)));
    if (!m_script.files.empty()) dirs.push_back(DirectoryOf(m_script.files.front()));
    dirs.insert(dirs.end(), m_options.includeDirs.begin(), m_options.includeDirs.end());
    for (const auto &d : dirs) {
        std::string path = JoinPath(d, name);
        if (!m_fs.IsFile(path)) continue;
        auto bytes = m_fs.Read(path);
        // A file that exists but cannot be read ends the search, so a namesake in a later
        // directory is not used silently in its place.
        if (!bytes) break;
        // A data file used by several resources is listed once.
        if (std::find(m_dependencies.begin(), m_dependencies.end(), path) == m_dependencies.end())
            m_dependencies.push_back(path);
        return *bytes;
    }
    m_cursor.Fail(where, "cannot open file '" + name + "'");
}

} // namespace

CompileResult CompileScript(FileSystem &fs, const std::string &scriptPath, const CompileOptions &options)
{
    PreprocessorOptions pp;
    pp.includeDirs = options.includeDirs;
    pp.defines = options.defines;
    Preprocessor preprocessor(fs, pp);
    // The compiler keeps a reference to this local, so it must live until Run returns.
    PreprocessedScript script = preprocessor.Run(scriptPath);
    ScriptCompiler compiler(fs, script, options);
    return compiler.Run();
}

} // namespace Vnrc
