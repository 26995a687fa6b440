// Reads the statements of a preprocessed script: keywords, numbers, flag
// lists, strings and file names, reporting errors at the token's line.
#pragma once

#include "Expression.h"
#include "Preprocessor.h"
#include "Resource.h"

#include <cstdint>
#include <string>

namespace Vnrc {

class TokenCursor {
public:
    explicit TokenCursor(const PreprocessedScript &script);

    const Token &Peek(size_t ahead = 0) const;
    const Token &Next();
    bool AtEnd() const { return m_pos >= m_script.tokens.size(); }

    // Keywords compare without case, as the classic compiler's do.
    bool IsKeyword(const char *keyword, size_t ahead = 0) const;
    bool AcceptKeyword(const char *keyword);
    bool AcceptPunct(const char *p);
    void ExpectPunct(const char *p, const char *context);
    void ExpectComma(const char *context) { ExpectPunct(",", context); }

    // BEGIN or '{' opens a block; END or '}' closes it.
    bool AtBegin() const;
    void ExpectBegin(const char *context);
    bool AcceptEnd();
    // Fails when the script ends inside a block.
    void CheckNotAtEnd(const char *context) const;

    bool AtNumber() const;
    ExprValue Number(const char *what);
    uint32_t Word(const char *what);   // 0..65535, or a negative that fits 16 bits
    int16_t Short(const char *what);   // dialog coordinates
    uint32_t Dword(const char *what);
    // A '|' list where NOT removes bits: starts from `initial`.
    uint32_t Flags(uint32_t initial, const char *what);

    bool AtString() const { return Peek().kind == TokenKind::String; }
    // One string, or adjacent strings joined; escapes applied, as UTF-16.
    std::u16string String(const char *what);
    // Narrow literal bytes with escapes applied (RCDATA keeps them 8-bit).
    std::string NarrowBytes(const Token &t) const;
    std::u16string Decode(const Token &t) const;

    // A file name: a quoted string or the raw text of an unquoted one.
    std::string FileName(const Token **where);

    // A resource name: number (ordinal), identifier or string (upper-cased).
    ResourceId NameOrOrdinal(const char *what);

    // Memory options of old scripts (PRELOAD, DISCARDABLE...), which mean nothing now.
    void SkipMemoryFlags();
    // LANGUAGE, VERSION or CHARACTERISTICS before a block; returns false if none.
    bool ResourceOption(uint16_t &language);

    [[noreturn]] void Fail(const Token &t, const std::string &message) const;
    [[noreturn]] void Fail(const std::string &message) const { Fail(Peek(), message); }
    std::string FileOf(const Token &t) const;
    const PreprocessedScript &Script() const { return m_script; }

private:
    Expression MakeExpression();

    const PreprocessedScript &m_script;
    size_t m_pos { 0 };
    Token m_endToken;
};

} // namespace Vnrc
