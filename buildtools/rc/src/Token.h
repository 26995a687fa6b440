// One token of a preprocessed resource script.
#pragma once

#include <string>
#include <vector>

namespace Vnrc {

enum class TokenKind { Identifier, Number, String, Char, Punct, Other, End };

struct Token {
    TokenKind kind { TokenKind::End };
    // Identifier, number and punctuation: the spelling. String and char
    // literals: the raw bytes between the quotes, escapes not yet applied,
    // because how they apply depends on where the string is used.
    std::string text;
    bool wide { false };        // L"..." literal
    bool spaceBefore { false }; // white space (or a line start) precedes it
    bool fromMacro { false };   // produced by a macro expansion
    int file { -1 };            // index into PreprocessedScript::files
    int line { 0 };
    int column { 0 };           // byte offset in the logical line
    int lineText { -1 };        // index into PreprocessedScript::lines
    int codePage { 0 };         // code page in force where the literal was written
    std::vector<int> hideSet; // ids of macros not to expand again in this token

    bool Is(TokenKind k, const char *s) const { return kind == k && text == s; }
    bool IsPunct(const char *s) const { return Is(TokenKind::Punct, s); }
};

} // namespace Vnrc
