/*
 * Evaluates integer expressions over a token list by recursive descent, working in 64-bit
 * integers. Parse enters at Conditional, which calls Binary for the operators by precedence, then
 * Unary for signs and Primary for operands; a parenthesis in Primary leads back to Conditional.
 * The methods share the caller's position by reference, so after a parse it stands on the first
 * token not used, and the caller decides whether leftovers are an error. Errors go through the
 * fail handler, which has to throw.
 */
#include "Expression.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace Vnrc {

// Leaves `out` untouched when it returns false. There is no sign handling here, as a minus is an
// operator taken by Unary.
bool ParseNumber(const std::string &s, ExprValue &out)
{
    size_t end = s.size();
    bool isLong = false;
    // Suffix letters are stripped from the end in whatever number and order they come: "10UL"
    // leaves "10" and sets isLong. A spelling made up of suffix letters alone leaves nothing and
    // is refused below.
    while (end > 0 && std::strchr("uUlL", s[end - 1])) {
        if (s[end - 1] == 'l' || s[end - 1] == 'L') isLong = true;
        --end;
    }
    if (end == 0) return false;
    int base = 10;
    size_t i = 0;
    // The prefix needs a digit after it. A bare "0x" has end == 2, so it is tried as octal and
    // fails at the 'x'. A lone "0" stays decimal.
    if (end > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (end > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'O')) {
        base = 8;
        i = 2;
    } else if (end > 1 && s[0] == '0') {
        base = 8;
        i = 1;
    }
    uint64_t v = 0;
    for (; i < end; ++i) {
        int c = static_cast<unsigned char>(s[i]);
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Refuses digits outside the base, such as the 9 in "09" (octal) or the letter in "1A"
        // (decimal).
        if (d >= base) return false;
        v = v * base + d;
        // Checking after each digit also keeps the product from wrapping: v is below 2^48 before a
        // step, so v * 16 + 15 fits easily in 64 bits.
        if (v > 0xFFFFFFFFFFFFull) return false; // far beyond any 32-bit value
    }
    out.value = static_cast<int64_t>(v);
    out.isLong = isLong;
    return true;
}

namespace {

// Deeply nested input must not exhaust the stack.
struct ExpressionDepth {
    int &depth;
    explicit ExpressionDepth(int &d) : depth(++d) {}
    ~ExpressionDepth() { --depth; }
};

// Conditional and Unary each add a level, so one pair of parentheses costs two: 99 nested pairs
// reach depth 200 and still pass, 100 fail.
constexpr int kMaxExpressionDepth = 200;

} // namespace

Expression::Expression(const std::vector<Token> &tokens, size_t &pos, bool preprocessor, FailFn fail)
    : m_tokens(tokens), m_pos(pos), m_preprocessor(preprocessor), m_fail(std::move(fail))
{
}

// Past the last token this returns a made-up End token, so callers can look ahead without a bounds
// check. The returned reference may be to m_end, which the next call past the end rewrites.
const Token &Expression::Peek() const
{
    if (m_pos < m_tokens.size()) return m_tokens[m_pos];
    if (!m_tokens.empty()) {
        // Point errors at the end of the line the expression was on.
        m_end = m_tokens.back();
        m_end.kind = TokenKind::End;
        m_end.text.clear();
    }
    return m_end;
}

void Expression::Fail(const Token &t, const std::string &message) const
{
    m_fail(t, message);
    // Keeps the [[noreturn]] promise if the handler returns; callers have no code for going on
    // after a failure.
    throw std::logic_error("fail handler returned");
}

// Looks without consuming. In script mode NOT counts as a start although Primary rejects it as an
// undefined symbol, so a caller has to take the NOT itself before parsing the operand.
bool Expression::AtStart() const
{
    const Token &t = Peek();
    switch (t.kind) {
    case TokenKind::Number:
    case TokenKind::Char:
        return true;
    case TokenKind::Identifier:
        return m_preprocessor || t.text == "NOT" || t.text == "not";
    case TokenKind::Punct:
        return t.text == "(" || t.text == "-" || t.text == "+" || t.text == "~" || t.text == "!";
    default:
        return false;
    }
}

ExprValue Expression::Parse()
{
    return Conditional();
}

ExprValue Expression::ParseBelowOr()
{
    // '|' has precedence 3 and '^' has 5, so a minimum of 5 leaves the position on a top-level
    // '|', "&&", "||" or '?'. Inside parentheses the full grammar applies again.
    return Binary(5); // everything binding tighter than '|'
}

ExprValue Expression::Conditional()
{
    ExpressionDepth guard(m_depth);
    if (m_depth > kMaxExpressionDepth) Fail(Peek(), "expression nested too deeply");
    ExprValue c = Binary(1);
    if (Peek().IsPunct("?")) {
        ++m_pos;
        ExprValue a = Conditional();
        if (!Peek().IsPunct(":")) Fail(Peek(), "expected ':' in conditional expression");
        ++m_pos;
        ExprValue b = Conditional();
        // Both branches have been parsed and computed by now. The L mark comes from either branch,
        // so "1 ? 2 : 3L" gives 2 with isLong set.
        ExprValue r = c.value ? a : b;
        r.isLong = a.isLong || b.isLong;
        return r;
    }
    return c;
}

int Expression::Precedence(const Token &t) const
{
    if (t.kind != TokenKind::Punct) return 0;
    const std::string &o = t.text;
    if (o == "||") return 1;
    if (o == "&&") return 2;
    if (o == "|") return 3;
    if (o == "^") return 5;
    if (o == "&") return 6;
    if (o == "==" || o == "!=") return 7;
    if (o == "<" || o == ">" || o == "<=" || o == ">=") return 8;
    if (o == "<<" || o == ">>") return 9;
    if (o == "+" || o == "-") return 10;
    if (o == "*" || o == "/" || o == "%") return 11;
    return 0;
}

// Precedence climbing: the right side is parsed with p + 1, which makes equal operators group to
// the left. For "10 - 4 - 3" the first right side is just 4, the loop holds 6 and then subtracts
// 3. For "2 + 3 * 4" the right side takes the stronger '*' and returns 12.
ExprValue Expression::Binary(int minPrecedence)
{
    ExprValue lhs = Unary();
    for (;;) {
        const Token &op = Peek();
        int p = Precedence(op);
        if (p == 0 || p < minPrecedence) return lhs;
        std::string o = op.text;
        Token opToken = op;
        ++m_pos;
        ExprValue rhs = Binary(p + 1);
        // Sums, differences and products go through uint64_t because signed overflow is undefined
        // in C++; they wrap instead. Shift counts outside 0 to 63 are undefined too and give 0
        // here.
        int64_t a = lhs.value, b = rhs.value, r = 0;
        if (o == "||") r = (a || b);
        else if (o == "&&") r = (a && b);
        else if (o == "|") r = a | b;
        else if (o == "^") r = a ^ b;
        else if (o == "&") r = a & b;
        else if (o == "==") r = a == b;
        else if (o == "!=") r = a != b;
        else if (o == "<") r = a < b;
        else if (o == ">") r = a > b;
        else if (o == "<=") r = a <= b;
        else if (o == ">=") r = a >= b;
        else if (o == "<<") r = (b < 0 || b >= 64) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(a) << b);
        else if (o == ">>") r = (b < 0 || b >= 64) ? 0 : (a >> b);
        else if (o == "+") r = static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
        else if (o == "-") r = static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
        else if (o == "*") r = static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
        else if (o == "/" || o == "%") {
            if (b == 0) Fail(opToken, "division by zero in expression");
            // The one quotient that does not fit in int64_t; dividing it would be undefined and
            // traps on common processors.
            if (a == INT64_MIN && b == -1) r = (o == "/") ? a : 0;
            else r = (o == "/") ? a / b : a % b;
        }
        lhs.value = r;
        lhs.isLong = lhs.isLong || rhs.isLong;
    }
}

ExprValue Expression::Unary()
{
    ExpressionDepth guard(m_depth);
    const Token &t = Peek();
    if (m_depth > kMaxExpressionDepth) Fail(t, "expression nested too deeply");
    if (t.kind == TokenKind::Punct) {
        if (t.text == "-" || t.text == "+" || t.text == "~" || t.text == "!") {
            std::string o = t.text;
            ++m_pos;
            ExprValue v = Unary();
            // Subtracting as unsigned lets INT64_MIN negate to itself without signed overflow.
            if (o == "-") v.value = static_cast<int64_t>(0 - static_cast<uint64_t>(v.value));
            else if (o == "~") v.value = ~v.value;
            else if (o == "!") v.value = !v.value;
            return v;
        }
    }
    return Primary();
}

ExprValue Expression::Primary()
{
    const Token &t = Peek();
    switch (t.kind) {
    case TokenKind::Number: {
        ExprValue v;
        if (!ParseNumber(t.text, v)) Fail(t, "invalid number '" + t.text + "'");
        ++m_pos;
        return v;
    }
    case TokenKind::Char: {
        ExprValue v;
        const std::string &s = t.text;
        if (s.empty()) Fail(t, "empty character constant");
        // Decodes one escape, and an unlisted one stands for the character after the backslash.
        // Further characters are ignored, so 'AB' gives 65, the value of 'A'.
        if (s[0] == '\\' && s.size() >= 2) {
            switch (s[1]) {
            case 'n': v.value = '\n'; break;
            case 't': v.value = '\t'; break;
            case 'r': v.value = '\r'; break;
            case 'a': v.value = '\a'; break;
            case '0': v.value = 0; break;
            default: v.value = static_cast<unsigned char>(s[1]); break;
            }
        } else {
            v.value = static_cast<unsigned char>(s[0]);
        }
        ++m_pos;
        return v;
    }
    case TokenKind::Identifier:
        if (m_preprocessor) {
            ++m_pos;
            return ExprValue {};
        }
        Fail(t, "undefined symbol '" + t.text + "'");
    case TokenKind::Punct:
        if (t.text == "(") {
            ++m_pos;
            ExprValue v = Conditional();
            if (!Peek().IsPunct(")")) Fail(Peek(), "expected ')'");
            ++m_pos;
            return v;
        }
        break;
    case TokenKind::End:
        Fail(t, "expression expected at end of line");
    default:
        break;
    }
    Fail(t, t.kind == TokenKind::String ? std::string("number expected, found a string")
                                        : "number expected, found '" + t.text + "'");
}

} // namespace Vnrc
