// Integer expressions of scripts and #if lines, with C precedence.
#pragma once

#include "Token.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Vnrc {

struct ExprValue {
    int64_t value { 0 };
    bool isLong { false }; // an L suffix took part: RCDATA stores a DWORD
};

// Parses a numeric literal's spelling (decimal, 0x hex, 0 octal, U/L suffixes).
bool ParseNumber(const std::string &spelling, ExprValue &out);

class Expression {
public:
    using FailFn = std::function<void(const Token &, const std::string &)>; // must throw

    // Preprocessor mode: identifiers left after macro expansion count as 0.
    // Script mode: they are undefined symbols, which is an error.
    Expression(const std::vector<Token> &tokens, size_t &pos, bool preprocessor, FailFn fail);

    ExprValue Parse();          // a full expression
    ExprValue ParseBelowOr();   // stops at a top-level '|' (flag lists with NOT)
    bool AtStart() const;       // the next token can begin an expression

private:
    ExprValue Conditional();
    ExprValue Binary(int minPrecedence);
    ExprValue Unary();
    ExprValue Primary();
    const Token &Peek() const;
    int Precedence(const Token &t) const;
    [[noreturn]] void Fail(const Token &t, const std::string &message) const;

    const std::vector<Token> &m_tokens;
    size_t &m_pos;
    bool m_preprocessor;
    FailFn m_fail;
    mutable Token m_end;
    int m_depth { 0 };
};

} // namespace Vnrc
