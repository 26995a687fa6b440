/*
 * Walks the token list of a preprocessed script with one position, m_pos, which the statement
 * compilers move forward as they read. The Is and At methods look without moving, the Accept
 * methods move only on a match, and the Expect methods and value readers throw through Fail when
 * the input does not fit. Numbers are handed to an Expression built over the same tokens and
 * position. String literals stay raw in the tokens until Decode or NarrowBytes applies their
 * escapes. The script is held by reference, so it must outlive the cursor and the token references
 * it returns.
 */
#include "TokenCursor.h"

#include "Diagnostic.h"
#include "FileSystem.h"
#include "Text.h"

#include <cctype>
#include <cstring>

namespace Vnrc {
namespace {

bool EqualsNoCase(const std::string &a, const char *b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Takes char32_t so that one version serves bytes and UTF-16 units. A negative char turns into a
// huge value, matches no range and gives -1.
int HexDigit(char32_t c)
{
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Applies the escapes of a literal over any code-unit string: narrow
// literals are processed as bytes, wide ones as UTF-16 units.
template <typename Str>
Str ApplyEscapes(const Str &raw, int maxHexDigits)
{
    using Ch = typename Str::value_type;
    Str out;
    size_t n = raw.size();
    for (size_t i = 0; i < n; ++i) {
        Ch c = raw[i];
        // A doubled quote inside a literal stands for one quote, so both characters are consumed
        // here.
        if (c == '"' && i + 1 < n && raw[i + 1] == '"') {
            out.push_back('"');
            ++i;
            continue;
        }
        // A backslash at the very end has nothing to escape and is copied as it is, which also
        // keeps the read of raw[++i] in bounds.
        if (c != '\\' || i + 1 >= n) {
            out.push_back(c);
            continue;
        }
        Ch e = raw[++i];
        switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'a': out.push_back('\a'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'v': out.push_back('\v'); break;
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case '\'': out.push_back('\''); break;
        case '?': out.push_back('?'); break;
        case 'x':
        case 'X': {
            uint32_t v = 0;
            int digits = 0;
            // The digit limit decides where the escape stops: \x41BC is 0x41 followed by the text
            // BC with a limit of 2, but the single unit 0x41BC with a limit of 4.
            while (digits < maxHexDigits && i + 1 < n && HexDigit(raw[i + 1]) >= 0) {
                v = v * 16 + HexDigit(raw[++i]);
                ++digits;
            }
            // With no hex digit after it, \x is treated like an unknown escape and keeps its
            // backslash.
            if (digits == 0) {
                out.push_back('\\');
                out.push_back(e);
            } else {
                out.push_back(static_cast<Ch>(v));
            }
            break;
        }
        default:
            // Octal takes up to three digits, the first already in e: \101 goes 1, 8, 65 and gives
            // 'A', while \0 gives a NUL that stays inside the string.
            if (e >= '0' && e <= '7') {
                uint32_t v = e - '0';
                int digits = 1;
                while (digits < 3 && i + 1 < n && raw[i + 1] >= '0' && raw[i + 1] <= '7') {
                    v = v * 8 + (raw[++i] - '0');
                    ++digits;
                }
                out.push_back(static_cast<Ch>(v));
            } else {
                // Unknown escapes keep their backslash ("C:\Program Files").
                out.push_back('\\');
                out.push_back(e);
            }
        }
    }
    return out;
}

} // namespace

TokenCursor::TokenCursor(const PreprocessedScript &script) : m_script(script)
{
    m_endToken.kind = TokenKind::End;
    if (!script.tokens.empty()) {
        m_endToken.file = script.tokens.back().file;
        m_endToken.line = script.tokens.back().line;
    } else if (!script.files.empty()) {
        m_endToken.file = 0;
        m_endToken.line = 1;
    }
}

const Token &TokenCursor::Peek(size_t ahead) const
{
    // Looking past the last token yields the end token, so callers can test kinds and spellings
    // without a bounds check.
    size_t i = m_pos + ahead;
    return i < m_script.tokens.size() ? m_script.tokens[i] : m_endToken;
}

const Token &TokenCursor::Next()
{
    // The reference stays good after m_pos moves, because it points into the script's tokens or to
    // m_endToken. At the end the position stays put and repeated calls return the end token.
    const Token &t = Peek();
    if (m_pos < m_script.tokens.size()) ++m_pos;
    return t;
}

std::string TokenCursor::FileOf(const Token &t) const
{
    if (t.file >= 0 && t.file < static_cast<int>(m_script.files.size())) return m_script.files[t.file];
    return m_script.files.empty() ? std::string() : m_script.files.front();
}

void TokenCursor::Fail(const Token &t, const std::string &message) const
{
    // Throws, so the callers need no return path after it; main catches the exception and prints
    // the diagnostic.
    throw CompileError(Diagnostic { FileOf(t), t.line, message });
}

bool TokenCursor::IsKeyword(const char *keyword, size_t ahead) const
{
    const Token &t = Peek(ahead);
    // The kind is tested as well as the spelling, so a quoted "END" does not close a block.
    return t.kind == TokenKind::Identifier && EqualsNoCase(t.text, keyword);
}

bool TokenCursor::AcceptKeyword(const char *keyword)
{
    if (!IsKeyword(keyword)) return false;
    Next();
    return true;
}

bool TokenCursor::AcceptPunct(const char *p)
{
    if (!Peek().IsPunct(p)) return false;
    Next();
    return true;
}

void TokenCursor::ExpectPunct(const char *p, const char *context)
{
    if (AcceptPunct(p)) return;
    const Token &t = Peek();
    std::string found = t.kind == TokenKind::End ? "end of file"
        : t.kind == TokenKind::String             ? "a string"
                                                  : "'" + t.text + "'";
    Fail(t, std::string("expected '") + p + "' " + context + ", found " + found);
}

bool TokenCursor::AtBegin() const
{
    return IsKeyword("BEGIN") || Peek().IsPunct("{");
}

void TokenCursor::ExpectBegin(const char *context)
{
    if (AtBegin()) {
        Next();
        return;
    }
    const Token &t = Peek();
    Fail(t, std::string("expected BEGIN ") + context
                + (t.kind == TokenKind::End ? ", found end of file"
                                            : (t.kind == TokenKind::String ? ", found a string"
                                                                            : ", found '" + t.text + "'")));
}

bool TokenCursor::AcceptEnd()
{
    if (IsKeyword("END") || Peek().IsPunct("}")) {
        Next();
        return true;
    }
    return false;
}

void TokenCursor::CheckNotAtEnd(const char *context) const
{
    if (AtEnd()) Fail(Peek(), std::string("end of file inside ") + context + " (missing END?)");
}

Expression TokenCursor::MakeExpression()
{
    return Expression(m_script.tokens, m_pos, false,
                      [this](const Token &t, const std::string &message) { Fail(t, message); });
}

bool TokenCursor::AtNumber() const
{
    // Probes with a copy of the position, so asking whether a number follows leaves the cursor
    // where it is.
    size_t pos = m_pos;
    Expression e(m_script.tokens, pos, false, [this](const Token &t, const std::string &m) { Fail(t, m); });
    return e.AtStart();
}

ExprValue TokenCursor::Number(const char *what)
{
    // Checked before parsing so that the message can name the value wanted. An identifier still
    // standing here is reported as an undefined symbol.
    if (!AtNumber()) {
        const Token &t = Peek();
        if (t.kind == TokenKind::Identifier) Fail(t, std::string("undefined symbol '") + t.text + "' for " + what);
        Fail(t, std::string("expected a number for ") + what
                    + (t.kind == TokenKind::End ? ", found end of file"
                                                : (t.kind == TokenKind::String ? ", found a string"
                                                                                : ", found '" + t.text + "'")));
    }
    return MakeExpression().Parse();
}

uint32_t TokenCursor::Word(const char *what)
{
    // The token is taken before parsing, so a range error points to the start of the number and
    // not to what follows it. -1 is accepted and becomes 0xFFFF; 65536 fails.
    const Token &t = Peek();
    int64_t v = Number(what).value;
    if (v < -32768 || v > 0xFFFF) Fail(t, std::string(what) + " " + std::to_string(v) + " does not fit in 16 bits");
    return static_cast<uint16_t>(v);
}

int16_t TokenCursor::Short(const char *what)
{
    const Token &t = Peek();
    int64_t v = Number(what).value;
    if (v < -32768 || v > 32767) Fail(t, std::string(what) + " " + std::to_string(v) + " is out of range");
    return static_cast<int16_t>(v);
}

uint32_t TokenCursor::Dword(const char *what)
{
    const Token &t = Peek();
    int64_t v = Number(what).value;
    // The test is done in 64 bits so that both signed and unsigned spellings fit: -1 becomes
    // 0xFFFFFFFF, and 0xFFFFFFFF is accepted too.
    if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
        Fail(t, std::string(what) + " " + std::to_string(v) + " does not fit in 32 bits");
    return static_cast<uint32_t>(v);
}

uint32_t TokenCursor::Flags(uint32_t initial, const char *what)
{
    uint32_t value = initial;
    // Terms apply from left to right, so order matters. Starting from 0x50000000, "NOT 0x10000000
    // | 0x2" clears one bit, then sets another, and gives 0x40000002. The '|' has to be left to
    // this loop, because a NOT may follow it.
    for (;;) {
        bool negate = AcceptKeyword("NOT");
        if (!AtNumber()) Number(what); // reports the error
        ExprValue v = MakeExpression().ParseBelowOr();
        if (negate) value &= ~static_cast<uint32_t>(v.value);
        else value |= static_cast<uint32_t>(v.value);
        if (!AcceptPunct("|")) return value;
    }
}

std::string TokenCursor::NarrowBytes(const Token &t) const
{
    return ApplyEscapes(t.text, 2);
}

std::u16string TokenCursor::Decode(const Token &t) const
{
    // The order differs on purpose. Wide text is decoded first, so its escapes name UTF-16 units.
    // Narrow escapes name bytes, which the code page then maps. In code page 1252, "\x80" becomes
    // U+20AC, while L"\x80" stays U+0080.
    if (t.wide) return ApplyEscapes(DecodeCodePage(t.text, t.codePage), 4);
    return DecodeCodePage(ApplyEscapes(t.text, 2), t.codePage);
}

std::u16string TokenCursor::String(const char *what)
{
    if (!AtString()) {
        const Token &t = Peek();
        Fail(t, std::string("expected a string for ") + what
                    + (t.kind == TokenKind::End ? ", found end of file" : ", found '" + t.text + "'"));
    }
    // Each literal is decoded by itself, with its own prefix and code page, so an escape cannot
    // run on into the next one: "\x4" "1" is U+0004 followed by '1'.
    std::u16string s;
    while (AtString()) s += Decode(Next());
    return s;
}

std::string TokenCursor::FileName(const Token **where)
{
    const Token &first = Peek();
    // Hands the caller the name's first token, so that later errors about the file can point at
    // it.
    if (where) *where = &first;
    if (first.kind == TokenKind::String) {
        Next();
        // Backslashes in quoted paths are folders, doubled or not.
        std::string s;
        const std::string &raw = first.text;
        for (size_t i = 0; i < raw.size(); ++i) {
            // The usual escapes are not applied, since the \n in "icons\new.ico" would become a
            // line break. Only a doubled backslash or an escaped quote is reduced to one
            // character.
            if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '\\' || raw[i + 1] == '"')) {
                s += raw[++i];
            } else if (raw[i] == '"' && i + 1 < raw.size() && raw[i + 1] == '"') {
                s += '"';
                ++i;
            } else {
                s += raw[i];
            }
        }
        if (s.empty()) Fail(first, "empty file name");
        return NormalizeSlashes(s);
    }
    // An unquoted name is cut from the source line, so a token without one cannot supply it. BEGIN
    // or '{' opens a block and is not taken as a name.
    if (first.kind == TokenKind::End || first.lineText < 0 || AtBegin())
        Fail(first, "expected a file name");
    // An unquoted name runs to the next white space on its source line.
    const std::string &line = m_script.lines[first.lineText];
    size_t start = static_cast<size_t>(first.column);
    // The name may span several tokens. Its end is found in the line's text, then the tokens that
    // start before that column are skipped so that reading resumes after the name.
    size_t end = start;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    while (!AtEnd() && Peek().lineText == first.lineText && static_cast<size_t>(Peek().column) < end) Next();
    return NormalizeSlashes(line.substr(start, end - start));
}

ResourceId TokenCursor::NameOrOrdinal(const char *what)
{
    const Token &t = Peek();
    // An identifier is taken as a name here, with no undefined-symbol error. NOT is left out and
    // goes on to Number.
    if (t.kind == TokenKind::Identifier && !IsKeyword("NOT")) {
        Next();
        return ResourceId::Name(UpperAscii(DecodeCodePage(t.text, kCodePageDefault)));
    }
    if (t.kind == TokenKind::String) {
        std::u16string s = String(what);
        if (s.empty()) Fail(t, std::string("empty name for ") + what);
        return ResourceId::Name(UpperAscii(std::move(s)));
    }
    int64_t v = Number(what).value;
    // Stricter than Word: a negative ordinal is refused instead of wrapping to 16 bits.
    if (v < 0 || v > 0xFFFF) Fail(t, std::string(what) + " " + std::to_string(v) + " is not between 0 and 65535");
    return ResourceId::Number(static_cast<uint16_t>(v));
}

void TokenCursor::SkipMemoryFlags()
{
    static const char *const kFlags[] = { "PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                          "PURE", "IMPURE", "SHARED", "NONSHARED" };
    // Starts over after each match, so the flags may come in any order and repeat.
    for (bool again = true; again;) {
        again = false;
        for (const char *f : kFlags) {
            if (AcceptKeyword(f)) {
                again = true;
                break;
            }
        }
    }
}

bool TokenCursor::ResourceOption(uint16_t &language)
{
    if (AcceptKeyword("LANGUAGE")) {
        uint32_t primary = Word("language");
        ExpectComma("between language and sublanguage");
        uint32_t sub = Word("sublanguage");
        // Packs the language identifier with the sublanguage above the ten primary bits: LANGUAGE
        // 9, 1 gives (1 << 10) | 9 = 0x409.
        language = static_cast<uint16_t>((sub << 10) | (primary & 0x3FF));
        return true;
    }
    if (AcceptKeyword("VERSION") || AcceptKeyword("CHARACTERISTICS")) {
        // The value is parsed to move past it and to report a bad number, then dropped.
        Dword("option value");
        return true;
    }
    return false;
}

} // namespace Vnrc
