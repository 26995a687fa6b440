/*
 * Turns a script and its includes into one list of macro-expanded tokens, along with the source
 * lines and file names that messages refer to. Run calls ProcessFile, which decodes a file, has
 * SplitLines remove comments and join lines, then passes directives to Directive and other lines
 * through Lex and Expand into m_out. Directive calls ProcessFile again for #include, so macros,
 * m_onceFiles and m_out are shared along the include chain, while #if nesting and code page belong
 * to one file. Lines are handled strictly in order, because a #define affects just what follows
 * it.
 */
#include "Preprocessor.h"

#include "Constants.h"
#include "Diagnostic.h"
#include "Expression.h"
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>

namespace Vnrc {
namespace {

// The main script is at depth 0, so a chain of 32 includes passes and the next one fails.
constexpr int kMaxIncludeDepth = 32;

bool IsIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// True for C headers and sources, whose directives count but whose other text is dropped, since
// declarations are not resource statements. A dot inside a folder name, as in "inc.d/menu", is not
// taken for an extension.
bool IsHeaderOnlyFile(const std::string &path)
{
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    for (auto &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "h" || ext == "hh" || ext == "hpp" || ext == "hxx" || ext == "c";
}

std::string Trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\f\v");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\f\v");
    return s.substr(b, e - b + 1);
}

} // namespace

int Preprocessor::LogicalLine::LineAt(size_t offset) const
{
    return firstLine + static_cast<int>(std::upper_bound(breaks.begin(), breaks.end(), offset) - breaks.begin());
}

// Order matters, as a later definition replaces an earlier one: the caller's defines come last and
// can override the built-in constants.
Preprocessor::Preprocessor(FileSystem &fs, PreprocessorOptions options) : m_fs(fs), m_options(std::move(options))
{
    char buf[32];
    for (const auto &c : BuiltinNumericConstants()) {
        // The parentheses keep a negative constant one operand wherever it is expanded, so "2 - X"
        // becomes "2 - (-1)".
        if (c.value < 0)
            std::snprintf(buf, sizeof buf, "(-%lld)", static_cast<long long>(-c.value));
        else
            std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(c.value));
        DefineFromText(c.name, buf);
    }
    for (const auto &c : BuiltinTextConstants()) DefineFromText(c.name, c.text);
    DefineFromText("RC_INVOKED", "1");
    DefineFromText("_WIN32", "1");
    DefineFromText("VNRC", "1");
    // A define without a value becomes 1, so that it also holds true in #if.
    for (const auto &[name, body] : m_options.defines) DefineFromText(name, body.empty() ? "1" : body);
}

PreprocessedScript Preprocessor::Run(const std::string &mainPath)
{
    // The output starts afresh, but macros and m_onceFiles carry over from an earlier Run on the
    // same object.
    m_out = PreprocessedScript {};
    m_mainDir = DirectoryOf(mainPath);
    ProcessFile(mainPath, 0, -1, 0);
    return std::move(m_out);
}

// An index outside the file list, such as the -1 used for built-in definitions, gives a diagnostic
// without a file name.
void Preprocessor::Fail(int fileIndex, int line, const std::string &message) const
{
    Diagnostic d;
    d.file = fileIndex >= 0 && fileIndex < static_cast<int>(m_out.files.size()) ? m_out.files[fileIndex]
                                                                                   : std::string();
    d.line = line;
    d.message = message;
    throw CompileError(std::move(d));
}

void Preprocessor::DefineFromText(const std::string &nameAndParams, const std::string &body)
{
    LogicalLine line;
    line.text = "#define " + nameAndParams + " " + body;
    // 8 is the length of "#define ", so Define starts at the name. Going through source text means
    // that a name with parameters works here too.
    Define(line, 8, -1);
}

void Preprocessor::ProcessFile(const std::string &path, int depth, int fromFile, int fromLine)
{
    if (depth > kMaxIncludeDepth) Fail(fromFile, fromLine, "#include nested too deeply (recursive include?)");
    if (m_onceFiles.count(path)) return;
    auto bytes = m_fs.Read(path);
    if (!bytes) {
        if (fromFile < 0) throw CompileError(Diagnostic { "", 0, "cannot open script '" + path + "'" });
        Fail(fromFile, fromLine, "cannot open file '" + path + "'");
    }
    // The index is taken before the push so that it names the new entry. A file included twice
    // gets two entries.
    int fileIndex = static_cast<int>(m_out.files.size());
    m_out.files.push_back(path);
    m_out.dependencies.push_back(path);

    std::string text;
    int codePage = kCodePageDefault;
    bool codePageLocked = false;
    const std::string &b = *bytes;
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE) {
        text = Utf16LeFileToUtf8(std::string_view(b).substr(2));
        codePage = kCodePageUtf8;
        codePageLocked = true;
    } else if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFE
               && static_cast<unsigned char>(b[1]) == 0xFF) {
        Fail(fileIndex, 1, "big-endian UTF-16 scripts are not supported; save the file as UTF-8 or UTF-16LE");
    } else if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF
               && static_cast<unsigned char>(b[1]) == 0xBB && static_cast<unsigned char>(b[2]) == 0xBF) {
        text = b.substr(3);
        codePage = kCodePageUtf8;
    } else {
        text = b;
    }

    bool directivesOnly = IsHeaderOnlyFile(path);
    std::vector<LogicalLine> lines = SplitLines(text, fileIndex);
    // Local to this file, so an #if has to be closed in the file that opened it.
    std::vector<Conditional> conditions;
    for (const auto &line : lines) {
        size_t first = line.text.find_first_not_of(" \t\f\v\r");
        if (first == std::string::npos) continue;
        // Directives are handled even in skipped regions, because Directive has to follow the
        // nesting there, and in header-only files, which supply macros.
        if (line.text[first] == '#') {
            Directive(line, first, fileIndex, codePage, codePageLocked, conditions, depth);
            continue;
        }
        bool active = conditions.empty() || conditions.back().active;
        if (!active || directivesOnly) continue;
        int lineIndex = static_cast<int>(m_out.lines.size());
        m_out.lines.push_back(line.text);
        // Expansion works on one logical line at a time, so a macro call has to close on the line
        // it began, counting continuations. Skipped lines never reach Lex, and an unclosed quote
        // in them is no error.
        std::vector<Token> tokens = Expand(Lex(line, 0, fileIndex, lineIndex, codePage), fileIndex);
        m_out.tokens.insert(m_out.tokens.end(), std::make_move_iterator(tokens.begin()),
                            std::make_move_iterator(tokens.end()));
    }
    if (!conditions.empty()) Fail(fileIndex, conditions.back().line, "#if without #endif");
}

// Breaks the text into logical lines, removing comments and joining continuations. A swallowed
// line end is noted in `breaks`, which is how LineAt finds the physical line later.
std::vector<Preprocessor::LogicalLine> Preprocessor::SplitLines(const std::string &s, int fileIndex)
{
    std::vector<LogicalLine> lines;
    LogicalLine cur;
    int phys = 1;
    cur.firstLine = 1;
    size_t n = s.size();
    size_t i = 0;
    bool inBlock = false;
    int blockLine = 0;
    while (i < n) {
        char c = s[i];
        if (inBlock) {
            if (c == '*' && i + 1 < n && s[i + 1] == '/') {
                inBlock = false;
                i += 2;
                cur.text += ' ';
                continue;
            }
            // A line end inside a block comment doesn't finish the logical line; text after the
            // comment still belongs to the line where it opened.
            if (c == '\n') {
                ++phys;
                cur.breaks.push_back(cur.text.size());
            }
            ++i;
            continue;
        }
        if (c == '\r') {
            ++i;
            continue;
        }
        // Accepts a backslash before LF or CR LF and skips 2 or 3 characters. Nothing is put in
        // their place, so a word split over two lines is joined again.
        if (c == '\\' && (i + 1 < n && (s[i + 1] == '\n' || (s[i + 1] == '\r' && i + 2 < n && s[i + 2] == '\n')))) {
            i += (s[i + 1] == '\n') ? 2 : 3;
            ++phys;
            cur.breaks.push_back(cur.text.size());
            continue;
        }
        if (c == '\n') {
            lines.push_back(std::move(cur));
            cur = LogicalLine {};
            cur.firstLine = ++phys;
            ++i;
            continue;
        }
        // Stops in front of the line end, which the next round uses to finish the logical line. A
        // backslash at the end of such a comment therefore continues nothing.
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            inBlock = true;
            blockLine = phys;
            i += 2;
            continue;
        }
        if (c == '"' || c == '\'') {
            // Copy a literal whole so that comment markers inside it stay text.
            size_t j = i + 1;
            while (j < n && s[j] != '\n') {
                // An escaped character is stepped over in a pair, so \" doesn't end the literal. A
                // backslash at the line end isn't, which confines a literal to its physical line.
                if (s[j] == '\\' && j + 1 < n && s[j + 1] != '\n' && s[j + 1] != '\r') {
                    j += 2;
                    continue;
                }
                if (s[j] == c) {
                    // A doubled quote inside a string stands for a quote and doesn't close it.
                    if (c == '"' && j + 1 < n && s[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unclosed literal is copied up to the line end without complaint; Lex reports it
            // if the line is in use.
            size_t end = (j < n && s[j] == c) ? j + 1 : j;
            cur.text.append(s, i, end - i);
            i = end;
            continue;
        }
        cur.text += c;
        ++i;
    }
    if (inBlock) Fail(fileIndex, blockLine, "comment not closed at end of file");
    // The last line may lack a line end.
    if (!cur.text.empty()) lines.push_back(std::move(cur));
    return lines;
}

// Splits one logical line into tokens from offset `start`. Directives pass -1 as `lineIndex`, as
// their text isn't kept in m_out.lines. Literals keep their spelling here, with escapes and
// doubled quotes undecoded.
std::vector<Token> Preprocessor::Lex(const LogicalLine &line, size_t start, int fileIndex, int lineIndex,
                                     int codePage)
{
    static const char *const kTwoChar[] = { "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "##" };
    const std::string &s = line.text;
    std::vector<Token> out;
    size_t n = s.size();
    size_t i = start;
    bool space = true;
    while (i < n) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') {
            space = true;
            ++i;
            continue;
        }
        Token t;
        t.file = fileIndex;
        t.column = static_cast<int>(i);
        t.line = line.LineAt(i);
        t.lineText = lineIndex;
        t.codePage = codePage;
        t.spaceBefore = space;
        space = false;
        bool wide = (c == 'L' || c == 'l') && i + 1 < n && s[i + 1] == '"';
        // Steps over the L so that the quote is handled as usual; the token's column still points
        // at the L.
        if (wide) {
            ++i;
            c = '"';
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            std::string content;
            bool closed = false;
            while (j < n) {
                // Has to pair escapes and doubled quotes the way SplitLines does, or the two would
                // disagree about where a literal ends.
                if (s[j] == '\\' && j + 1 < n) {
                    content += s[j];
                    content += s[j + 1];
                    j += 2;
                    continue;
                }
                if (s[j] == c) {
                    if (c == '"' && j + 1 < n && s[j + 1] == '"') {
                        content += "\"\"";
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                content += s[j++];
            }
            if (!closed) Fail(fileIndex, t.line, c == '"' ? "string not closed on its line" : "character constant not closed");
            t.kind = c == '"' ? TokenKind::String : TokenKind::Char;
            t.wide = wide;
            t.text = std::move(content);
            i = j + 1;
        } else if (IsIdentStart(c)) {
            size_t j = i;
            while (j < n && IsIdentChar(s[j])) ++j;
            t.kind = TokenKind::Identifier;
            t.text = s.substr(i, j - i);
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))
                   || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // Takes letters and dots along with the digits, so "0x1F" and "10UL" stay whole. A
            // misspelling like "12abc" is one token too, for ParseNumber to refuse.
            size_t j = i;
            while (j < n && (IsIdentChar(s[j]) || s[j] == '.')) ++j;
            t.kind = TokenKind::Number;
            t.text = s.substr(i, j - i);
            i = j;
        } else {
            t.kind = TokenKind::Punct;
            bool two = false;
            if (i + 1 < n) {
                // Two-character operators are tried first; otherwise "<<" would come out as two
                // '<' tokens.
                for (const char *op : kTwoChar) {
                    if (s[i] == op[0] && s[i + 1] == op[1]) {
                        t.text = op;
                        two = true;
                        break;
                    }
                }
            }
            if (two) {
                i += 2;
            } else if (std::strchr("()+-*/%|&^~!<>?:,{}[];=#.@$\\", c)) {
                t.text = std::string(1, c);
                ++i;
            } else {
                // Anything else (non-ASCII letters, stray bytes) stays one
                // token per character so that error messages can quote it.
                size_t len = 1;
                auto b = static_cast<unsigned char>(c);
                // The lead byte gives the length of a UTF-8 sequence, for example 3 from 0xE0 up
                // to 0xEF. It is cut to what is left of the line.
                if (b >= 0xC0) len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
                len = std::min(len, n - i);
                t.kind = TokenKind::Other;
                t.text = s.substr(i, len);
                i += len;
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

void Preprocessor::Directive(const LogicalLine &line, size_t hashPos, int fileIndex, int &codePage,
                             bool codePageLocked, std::vector<Conditional> &conditions, int depth)
{
    const std::string &s = line.text;
    size_t p = hashPos + 1;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    size_t nameStart = p;
    while (p < s.size() && IsIdentChar(s[p])) ++p;
    std::string name = s.substr(nameStart, p - nameStart);
    int lineNo = line.LineAt(hashPos);
    bool active = conditions.empty() || conditions.back().active;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        Conditional c;
        c.parentActive = active;
        c.line = lineNo;
        if (active) {
            std::vector<Token> tokens = Lex(line, p, fileIndex, -1, codePage);
            bool value;
            if (name == "if") {
                value = EvaluateCondition(std::move(tokens), fileIndex, lineNo);
            } else {
                if (tokens.empty() || tokens[0].kind != TokenKind::Identifier)
                    Fail(fileIndex, lineNo, "#" + name + " needs a macro name");
                value = m_macros.count(tokens[0].text) != 0;
                if (name == "ifndef") value = !value;
            }
            // `taken` records that some branch of this #if has been chosen, which rules out the
            // later ones.
            c.active = c.taken = value;
        } else {
            // An #if in skipped text isn't evaluated, so its macros may be undefined or its syntax
            // odd. Marking it as taken keeps its #elif and #else from switching on.
            c.active = false;
            c.taken = true;
        }
        conditions.push_back(c);
        return;
    }
    if (name == "elif") {
        if (conditions.empty()) Fail(fileIndex, lineNo, "#elif without #if");
        Conditional &c = conditions.back();
        if (c.seenElse) Fail(fileIndex, lineNo, "#elif after #else");
        // Once a branch was taken, the condition isn't evaluated at all and can't raise an error.
        if (!c.parentActive || c.taken) {
            c.active = false;
        } else {
            c.active = EvaluateCondition(Lex(line, p, fileIndex, -1, codePage), fileIndex, lineNo);
            c.taken = c.active;
        }
        return;
    }
    if (name == "else") {
        if (conditions.empty()) Fail(fileIndex, lineNo, "#else without #if");
        Conditional &c = conditions.back();
        if (c.seenElse) Fail(fileIndex, lineNo, "second #else for one #if");
        c.seenElse = true;
        // Has to be computed before `taken` is set on the next line.
        c.active = c.parentActive && !c.taken;
        c.taken = true;
        return;
    }
    if (name == "endif") {
        if (conditions.empty()) Fail(fileIndex, lineNo, "#endif without #if");
        conditions.pop_back();
        return;
    }
    // Placed after the conditionals so that nesting stays balanced in skipped text, while the
    // other directives there, even unknown ones, are ignored.
    if (!active) return;

    if (name == "define") {
        Define(line, p, fileIndex);
    } else if (name == "undef") {
        std::vector<Token> tokens = Lex(line, p, fileIndex, -1, codePage);
        if (tokens.empty() || tokens[0].kind != TokenKind::Identifier)
            Fail(fileIndex, lineNo, "#undef needs a macro name");
        m_macros.erase(tokens[0].text);
    } else if (name == "include") {
        // The name is cut from the raw text, because Lex would break <sys/a.h> into pieces. Text
        // after the closing mark is ignored.
        std::string rest = Trim(s.substr(p));
        std::string file;
        bool angled = false;
        if (!rest.empty() && (rest[0] == '"' || rest[0] == '<')) {
            char close = rest[0] == '"' ? '"' : '>';
            auto end = rest.find(close, 1);
            if (end == std::string::npos) Fail(fileIndex, lineNo, "#include file name not closed");
            file = rest.substr(1, end - 1);
            angled = close == '>';
        } else {
            // For a name given by a macro, which has to expand to exactly one string; it is then
            // searched for like a quoted name.
            std::vector<Token> tokens = Expand(Lex(line, p, fileIndex, -1, codePage), fileIndex);
            if (tokens.size() != 1 || tokens[0].kind != TokenKind::String)
                Fail(fileIndex, lineNo, "#include expects \"file\" or <file>");
            file = tokens[0].text;
        }
        file = NormalizeSlashes(file);
        if (file.empty()) Fail(fileIndex, lineNo, "#include with an empty file name");
        std::string resolved = FindInclude(file, angled, DirectoryOf(m_out.files[fileIndex]));
        if (resolved.empty()) {
            // Reached when no such file was found, so a real file of the same name takes
            // precedence over the built-in header.
            if (IsBuiltinHeader(file)) return;
            Fail(fileIndex, lineNo, "cannot open include file '" + file + "'");
        }
        ProcessFile(resolved, depth + 1, fileIndex, lineNo);
    } else if (name == "pragma") {
        std::vector<Token> tokens = Lex(line, p, fileIndex, -1, codePage);
        if (tokens.empty()) return;
        if (tokens[0].kind == TokenKind::Identifier && tokens[0].text == "once") {
            // The path is stored as it was resolved, which is the string ProcessFile looks up.
            m_onceFiles.insert(m_out.files[fileIndex]);
        } else if (tokens[0].kind == TokenKind::Identifier && tokens[0].text == "code_page") {
            if (tokens.size() != 4 || !tokens[1].IsPunct("(") || !tokens[3].IsPunct(")"))
                Fail(fileIndex, lineNo, "#pragma code_page expects (number) or (DEFAULT)");
            int cp;
            if (tokens[2].kind == TokenKind::Identifier && tokens[2].text == "DEFAULT") {
                cp = kCodePageDefault;
            } else {
                ExprValue v;
                if (tokens[2].kind != TokenKind::Number || !ParseNumber(tokens[2].text, v))
                    Fail(fileIndex, lineNo, "#pragma code_page expects (number) or (DEFAULT)");
                cp = static_cast<int>(v.value);
            }
            // The number is checked even where the code page is locked, so an unsupported one is
            // an error in UTF-16 files as well.
            if (!IsSupportedCodePage(cp))
                Fail(fileIndex, lineNo, "code page " + std::to_string(cp)
                                            + " is not supported (use 65001, 1252 or 28591)");
            if (!codePageLocked) codePage = cp; // UTF-16 files are Unicode whatever they say
        }
    } else if (name == "error") {
        Fail(fileIndex, lineNo, "#error " + Trim(s.substr(p)));
    } else if (name == "line" || name == "warning" || name == "ident" || name.empty()) {
        // Nothing to do for these.
    } else {
        Fail(fileIndex, lineNo, "unknown preprocessor directive '#" + name + "'");
    }
}

void Preprocessor::Define(const LogicalLine &line, size_t p, int fileIndex)
{
    const std::string &s = line.text;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    int lineNo = line.LineAt(p);
    if (p >= s.size() || !IsIdentStart(s[p])) Fail(fileIndex, lineNo, "#define needs a macro name");
    size_t nameStart = p;
    while (p < s.size() && IsIdentChar(s[p])) ++p;
    std::string name = s.substr(nameStart, p - nameStart);
    Macro m;
    // The parenthesis has to touch the name: "#define F(x) x" takes a parameter, while "#define F
    // (x)" has the body "(x)".
    if (p < s.size() && s[p] == '(') {
        m.function = true;
        ++p;
        for (;;) {
            while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
            if (p < s.size() && s[p] == ')') {
                ++p;
                break;
            }
            if (p < s.size() && IsIdentStart(s[p])) {
                size_t b = p;
                while (p < s.size() && IsIdentChar(s[p])) ++p;
                m.params.push_back(s.substr(b, p - b));
            } else if (s.compare(p, 3, "...") == 0) {
                // Stored under the name by which the body refers to it, so Expand can treat it
                // like the other parameters.
                m.params.push_back("__VA_ARGS__");
                p += 3;
            } else {
                Fail(fileIndex, lineNo, "bad parameter list in #define " + name);
            }
            while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
            if (p < s.size() && s[p] == ',') {
                ++p;
                continue;
            }
            if (p < s.size() && s[p] == ')') {
                ++p;
                break;
            }
            Fail(fileIndex, lineNo, "bad parameter list in #define " + name);
        }
    }
    // The default code page marks literals whose real one isn't settled yet; Expand fills it in
    // from the place of use.
    m.body = Lex(line, p, fileIndex, -1, kCodePageDefault);
    // A new id for each definition, since hide sets compare ids and not names. A second #define of
    // a name replaces the first without a message.
    m.id = m_nextMacroId++;
    for (auto &t : m.body) t.spaceBefore = t.spaceBefore || &t == &m.body.front();
    m_macros[name] = std::move(m);
}

// Evaluates the condition in three steps: `defined` tests become 1 or 0, macros are expanded, and
// Expression computes the result, counting leftover identifiers as 0.
bool Preprocessor::EvaluateCondition(std::vector<Token> tokens, int fileIndex, int line)
{
    if (tokens.empty()) Fail(fileIndex, line, "#if with no expression");
    std::vector<Token> resolved;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        // Must happen before expansion, which would otherwise replace the very name being tested.
        // After "#define A 5", "defined(A)" would turn into "defined(5)".
        if (t.kind == TokenKind::Identifier && t.text == "defined") {
            std::string name;
            if (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Identifier) {
                name = tokens[i + 1].text;
                i += 1;
            } else if (i + 3 < tokens.size() && tokens[i + 1].IsPunct("(")
                       && tokens[i + 2].kind == TokenKind::Identifier && tokens[i + 3].IsPunct(")")) {
                name = tokens[i + 2].text;
                i += 3;
            } else {
                Fail(fileIndex, line, "'defined' needs a macro name");
            }
            Token v = t;
            v.kind = TokenKind::Number;
            v.text = m_macros.count(name) ? "1" : "0";
            resolved.push_back(v);
        } else {
            resolved.push_back(t);
        }
    }
    std::vector<Token> expanded = Expand(std::move(resolved), fileIndex);
    size_t pos = 0;
    // The handler ignores the token and reports the directive's own line. It throws through Fail,
    // as Expression requires.
    Expression e(expanded, pos, true, [&](const Token &, const std::string &message) {
        Fail(fileIndex, line, message);
    });
    ExprValue v = e.Parse();
    // Parse stops at the first token it can't use, so "1 2" would pass as 1 without this check.
    if (pos != expanded.size()) Fail(fileIndex, line, "unexpected '" + expanded[pos].text + "' in #if expression");
    return v.value != 0;
}

// Expands macros with a work queue: a replacement goes back to the front of the input and is
// scanned again. Each token carries the ids of the macros it came from and isn't expanded by those
// again. With A defined as B and B as A, A becomes B, then A with both ids, and stops there.
std::vector<Token> Preprocessor::Expand(std::vector<Token> input, int fileIndex)
{
    std::deque<Token> in(std::make_move_iterator(input.begin()), std::make_move_iterator(input.end()));
    std::vector<Token> out;
    size_t budget = 100000; // macros that multiply must not eat the machine
    while (!in.empty()) {
        // Counts finished and waiting tokens together. Hide sets stop endless recursion, but a
        // chain of macros that each double the last would still grow exponentially.
        if (in.size() + out.size() > budget)
            Fail(in.front().file >= 0 ? in.front().file : fileIndex, in.front().line, "macro expansion is too large");
        Token t = std::move(in.front());
        in.pop_front();
        if (t.kind != TokenKind::Identifier) {
            out.push_back(std::move(t));
            continue;
        }
        auto it = m_macros.find(t.text);
        if (it == m_macros.end()
            || std::find(t.hideSet.begin(), t.hideSet.end(), it->second.id) != t.hideSet.end()) {
            out.push_back(std::move(t));
            continue;
        }
        const Macro &m = it->second;
        std::vector<Token> replacement;
        if (!m.function) {
            // A copy, as the loop below changes the tokens and the stored body has to stay as
            // defined.
            replacement = m.body;
        } else {
            if (in.empty() || !in.front().IsPunct("(")) {
                out.push_back(std::move(t)); // a function-like name without a call
                continue;
            }
            in.pop_front();
            // Begins with one empty argument, so "F()" counts as one. For a macro without
            // parameters that one is dropped below.
            std::vector<std::vector<Token>> args(1);
            int nesting = 1;
            for (;;) {
                if (in.empty()) Fail(t.file >= 0 ? t.file : fileIndex, t.line, "call of macro '" + t.text + "' not closed");
                Token a = std::move(in.front());
                in.pop_front();
                if (a.IsPunct("(")) {
                    ++nesting;
                } else if (a.IsPunct(")")) {
                    if (--nesting == 0) break;
                } else if (a.IsPunct(",") && nesting == 1) {
                    args.emplace_back();
                    continue;
                }
                args.back().push_back(std::move(a));
            }
            if (m.params.empty() && args.size() == 1 && args[0].empty()) args.clear();
            if (args.size() != m.params.size())
                Fail(t.file >= 0 ? t.file : fileIndex, t.line,
                     "macro '" + t.text + "' expects " + std::to_string(m.params.size()) + " argument(s)");
            std::vector<std::vector<Token>> expandedArgs;
            // Arguments are expanded on their own before they are put in, so a parameter used
            // twice in the body gets the same finished tokens both times.
            for (auto &a : args) expandedArgs.push_back(Expand(std::move(a), fileIndex));
            for (const Token &b : m.body) {
                auto p = b.kind == TokenKind::Identifier ? std::find(m.params.begin(), m.params.end(), b.text)
                                                         : m.params.end();
                if (p != m.params.end()) {
                    const auto &arg = expandedArgs[p - m.params.begin()];
                    replacement.insert(replacement.end(), arg.begin(), arg.end());
                } else {
                    replacement.push_back(b);
                }
            }
        }
        bool first = true;
        for (auto &r : replacement) {
            // Adds to the token's own ids rather than replacing them, because tokens from
            // arguments may already have some from their own expansion.
            r.hideSet.insert(r.hideSet.end(), t.hideSet.begin(), t.hideSet.end());
            r.hideSet.push_back(m.id);
            r.fromMacro = true;
            // Tokens take the position of the macro's use, so that messages point at the script
            // line and not at the #define.
            r.file = t.file;
            r.line = t.line;
            r.column = t.column;
            r.lineText = t.lineText;
            if (r.kind == TokenKind::String || r.kind == TokenKind::Char) {
                // A literal from a macro body takes the code page where the macro is used. One
                // that already has a specific code page, for instance from an argument, keeps it.
                if (r.codePage == kCodePageDefault) r.codePage = t.codePage;
            } else {
                r.codePage = t.codePage;
            }
            if (first) r.spaceBefore = t.spaceBefore;
            first = false;
        }
        // Put back in front of the remaining input, so that a replacement ending in a
        // function-like name can find its "(" in the text after the call.
        in.insert(in.begin(), std::make_move_iterator(replacement.begin()),
                  std::make_move_iterator(replacement.end()));
    }
    return out;
}

// Returns the first match or an empty string. Quoted names try the including file's folder, the
// main script's folder and then the include directories; angled names try the include directories
// first and the including file's folder last.
std::string Preprocessor::FindInclude(const std::string &name, bool angled, const std::string &currentDir) const
{
    // A rooted name is tried as it stands, without a search.
    if (!name.empty() && name[0] == '/') return m_fs.IsFile(name) ? name : std::string();
    std::vector<std::string> dirs;
    if (!angled) {
        dirs.push_back(currentDir);
        dirs.push_back(m_mainDir);
    }
    dirs.insert(dirs.end(), m_options.includeDirs.begin(), m_options.includeDirs.end());
    if (angled) dirs.push_back(currentDir);
    for (const auto &d : dirs) {
        std::string candidate = JoinPath(d, name);
        if (m_fs.IsFile(candidate)) return candidate;
    }
    return std::string();
}

} // namespace Vnrc
