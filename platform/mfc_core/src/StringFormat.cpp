/*
 * Builds a string from a format and a va_list in two ways that share one back end. Printf walks
 * the format once, parsing each conversion with ParseFormatSpec and fetching its argument on the
 * spot. Inserts may name arguments in any order, so it first cuts the format into pieces, then
 * fetches arguments 1 to the highest index in sequence, then renders. Both end in
 * AppendConversion, which sends numbers through snprintf and lays out text, characters and
 * pointers itself. KindOf must match what the caller passed, because one argument read with the
 * wrong type shifts those after it.
 */
#include "StringFormat.h"
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <vector>
#include <vntext.h>

namespace mfcimpl {

namespace {

// Widths and precisions beyond this are taken as this: no text needs more,
// and a damaged format must not ask for gigabytes.
constexpr int kMaxField = 1 << 20;

// The prefix as it was written, not a byte count. KindOf turns it into the type to fetch and
// AppendNumber into the width to narrow to.
enum class Size { None, Char, Short, Long, LongLong, LongDouble, Int32, Int64, Pointer, Wide };

// A precision of -1 means none was given, which differs from 0: "%.0s" prints no characters, "%s"
// the whole string. A type of 0 means no usable type character was found.
struct FormatSpec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::None;
    char type = 0;
};

// Keeps number formatting in the "C" locale for the calling thread, whatever
// locale the process has chosen for its user.
class CNumericLocale {
public:
    CNumericLocale()
    {
        // The static locale is created once and kept for the life of the process. uselocale
        // changes the calling thread alone, so other threads keep theirs.
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        m_old = cLocale ? uselocale(cLocale) : locale_t(0);
    }
    ~CNumericLocale()
    {
        // For a thread without a locale of its own, uselocale gave back LC_GLOBAL_LOCALE, which is
        // not zero, so that state is restored too. Zero means that no switch took place.
        if (m_old) uselocale(m_old);
    }

private:
    locale_t m_old;
};

template <typename T> bool IsDigit(T c) { return c >= '0' && c <= '9'; }

// Parses flags, width, precision and size after the '%'; '*' takes its
// value from star(). Leaves p at the type character.
template <typename T, typename Star> FormatSpec ParseFormatSpec(const T *&p, Star star)
{
    FormatSpec s;
    for (;; ++p) {
        if (*p == '-') s.left = true;
        else if (*p == '+') s.plus = true;
        else if (*p == ' ') s.space = true;
        else if (*p == '#') s.alt = true;
        else if (*p == '0') s.zero = true;
        else break;
    }
    // A negative starred width means left alignment with its absolute value: -8 becomes left and
    // 8. INT32_MIN has no positive counterpart in int, so it goes straight to the cap.
    if (*p == '*') {
        int w = star();
        if (w < 0) {
            s.left = true;
            w = w == INT32_MIN ? kMaxField : -w;
        }
        s.width = std::min(w, kMaxField);
        ++p;
    } else {
        // Clamping after each digit keeps the product at or below 1048576 * 10 + 9, so a long run
        // of digits cannot overflow int.
        for (; IsDigit(*p); ++p) s.width = std::min(s.width * 10 + static_cast<int>(*p - '0'), kMaxField);
    }
    if (*p == '.') {
        ++p;
        // A '.' with no digits after it means precision 0, not "none given".
        s.precision = 0;
        if (*p == '*') {
            int pr = star();
            // A negative starred precision counts as if it had been left out.
            s.precision = pr < 0 ? -1 : std::min(pr, kMaxField);
            ++p;
        } else {
            for (; IsDigit(*p); ++p) s.precision = std::min(s.precision * 10 + static_cast<int>(*p - '0'), kMaxField);
        }
    }
    // I64 and I32 must be tried before the bare I, or their digits would be taken for the type
    // character. Each && looks one character further only after the one before matched, so the
    // terminator is not passed.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        s.size = Size::Int64;
        p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
        s.size = Size::Int32;
        p += 3;
    } else if (p[0] == 'I') {
        s.size = Size::Pointer;
        ++p;
    } else if (p[0] == 'h') {
        s.size = p[1] == 'h' ? Size::Char : Size::Short;
        p += p[1] == 'h' ? 2 : 1;
    } else if (p[0] == 'l') {
        s.size = p[1] == 'l' ? Size::LongLong : Size::Long;
        p += p[1] == 'l' ? 2 : 1;
    } else if (p[0] == 'L') {
        s.size = Size::LongDouble;
        ++p;
    } else if (p[0] == 'q') {
        s.size = Size::LongLong;
        ++p;
    } else if (p[0] == 'w') {
        s.size = Size::Wide;
        ++p;
    } else if (p[0] == 'z' || p[0] == 't') {
        s.size = Size::Pointer;
        ++p;
    } else if (p[0] == 'j') {
        s.size = Size::Int64;
        ++p;
    }
    // Characters outside 1 to 127 give type 0. Without this test a wide U+0164 would be cut to
    // 0x64 and pass for 'd'. p stays on the type character, and the callers step over it.
    s.type = (*p > 0 && *p < 0x80) ? static_cast<char>(*p) : 0;
    return s;
}

enum class ArgKind { Int, Int64, IntPtr, Double, LongDouble, Pointer };

// Tells how the argument was passed. Characters and shorts arrive promoted to int, and a single
// 'l' also reads as int, since it means 32 bits here. Everything that is not a number or character
// counts as a pointer, 'n' and unknown types included.
ArgKind KindOf(const FormatSpec &s)
{
    switch (s.type) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        if (s.size == Size::LongLong || s.size == Size::Int64 || s.size == Size::LongDouble) return ArgKind::Int64;
        if (s.size == Size::Pointer) return ArgKind::IntPtr;
        return ArgKind::Int;
    case 'c': case 'C':
        return ArgKind::Int;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        return s.size == Size::LongDouble ? ArgKind::LongDouble : ArgKind::Double;
    default:
        return ArgKind::Pointer;
    }
}

// One argument, whichever way it was fetched.
struct Arg {
    // FetchArg sets the one member that fits the kind; the others keep their zero values, so a
    // piece read as the wrong kind finds 0 or null.
    long long i = 0;
    long double d = 0;
    const void *p = nullptr;
};

// The list is taken by reference so that the caller's position moves on with each fetch.
Arg FetchArg(ArgKind kind, va_list &ap)
{
    Arg a;
    switch (kind) {
    // The int is sign-extended to 64 bits here; AppendNumber later cuts it back, so -1 under %u
    // prints 4294967295.
    case ArgKind::Int: a.i = va_arg(ap, int); break;
    case ArgKind::Int64: a.i = va_arg(ap, long long); break;
    case ArgKind::IntPtr: a.i = static_cast<long long>(va_arg(ap, intptr_t)); break;
    case ArgKind::Double: a.d = va_arg(ap, double); break;
    case ArgKind::LongDouble: a.d = va_arg(ap, long double); break;
    case ArgKind::Pointer: a.p = va_arg(ap, const void *); break;
    }
    return a;
}

template <typename T> void Pad(std::basic_string<T> &out, int n, T c)
{
    // A zero or negative count adds nothing, so text wider than its field is kept whole.
    if (n > 0) out.append(static_cast<size_t>(n), c);
}

template <typename T> void AppendAscii(std::basic_string<T> &out, const char *p, size_t n)
{
    // Going through unsigned char keeps a byte above 0x7F from turning into a negative or huge
    // wide character.
    for (size_t i = 0; i < n; ++i) out += static_cast<T>(static_cast<unsigned char>(p[i]));
}

// Text of the other character type, converted.
void AppendConverted(std::wstring &out, const char *p, size_t n)
{
    out += VnAnsiToWide(std::string_view(p, n));
}
void AppendConverted(std::string &out, const wchar_t *p, size_t n)
{
    // One byte for each character, whatever it is.
    for (size_t i = 0; i < n; ++i) out += VnWideCharToAnsi(p[i]);
}
// The overloads for equal character types let AppendPadded call one name for all four pairings.
void AppendConverted(std::wstring &out, const wchar_t *p, size_t n) { out.append(p, n); }
void AppendConverted(std::string &out, const char *p, size_t n) { out.append(p, n); }

template <typename T, typename S> void AppendPadded(std::basic_string<T> &out, const FormatSpec &s, const S *text, size_t n)
{
    // Capping n before the cast keeps it within int. With width 5 and two characters the pad is 3:
    // "   ab", or "ab   " when left is set.
    int pad = s.width - static_cast<int>(std::min<size_t>(n, kMaxField));
    // The zero flag fills text with zeros too, but just on the left; left alignment takes spaces
    // whatever the flag says.
    if (!s.left) Pad(out, pad, static_cast<T>(s.zero ? '0' : ' '));
    AppendConverted(out, text, n);
    if (s.left) Pad(out, pad, static_cast<T>(' '));
}

template <typename S> size_t BoundedLength(const S *p, int precision)
{
    // With a precision the count is tested before the character is read, so an array of exactly
    // that many characters needs no terminator.
    size_t n = 0;
    if (precision < 0) {
        while (p[n]) ++n;
    } else {
        while (n < static_cast<size_t>(precision) && p[n]) ++n;
    }
    return n;
}

// A number through the C library's printf, in the "C" locale.
template <typename T> void AppendNumber(std::basic_string<T> &out, const FormatSpec &s, const Arg &a)
{
    // Rebuilds the conversion for snprintf with width and precision passed as '*' arguments:
    // "%+6.2f" becomes "%+*.*Lf" with 6 and 2. The longest form takes 13 bytes including the
    // terminator. An absent width is passed as 0.
    char fmt[32];
    int k = 0;
    fmt[k++] = '%';
    if (s.left) fmt[k++] = '-';
    if (s.plus) fmt[k++] = '+';
    if (s.space) fmt[k++] = ' ';
    if (s.alt) fmt[k++] = '#';
    if (s.zero) fmt[k++] = '0';
    fmt[k++] = '*';
    if (s.precision >= 0) {
        fmt[k++] = '.';
        fmt[k++] = '*';
    }
    // strchr would also find the terminator for type 0, so this relies on AppendConversion sending
    // numeric types alone.
    bool bFloat = strchr("eEfFgGaA", s.type) != nullptr;
    if (bFloat) {
        fmt[k++] = 'L';
    } else {
        // Integers are passed as long long and floats as long double, so one size modifier serves
        // for each group whatever prefix was written.
        fmt[k++] = 'l';
        fmt[k++] = 'l';
    }
    fmt[k++] = s.type;
    fmt[k] = 0;

    long long value = a.i;
    if (!bFloat) {
        bool bSigned = s.type == 'd' || s.type == 'i';
        // Narrow to the argument's size, as the original run time reads it.
        auto narrow = [&](auto signedValue, auto unsignedValue) {
            value = bSigned ? static_cast<long long>(signedValue) : static_cast<long long>(unsignedValue);
        };
        // Under %hd, 70000 becomes 4464; under %hhu, 300 becomes 44; under %x, -1 becomes ffffffff
        // rather than sixteen digits. The sign of the conversion decides whether the narrowed
        // value is widened again with its sign or with zeros.
        switch (s.size) {
        case Size::Char: narrow(static_cast<signed char>(value), static_cast<unsigned char>(value)); break;
        case Size::Short: narrow(static_cast<short>(value), static_cast<unsigned short>(value)); break;
        case Size::LongLong: case Size::Int64: case Size::LongDouble: break;
        case Size::Pointer: narrow(static_cast<intptr_t>(value), static_cast<uintptr_t>(value)); break;
        default: narrow(static_cast<int>(value), static_cast<unsigned>(value)); break;
        }
    }

    char stackBuf[128];
    std::vector<char> heapBuf;
    char *buf = stackBuf;
    size_t cap = sizeof(stackBuf);
    // Runs at most twice for the same arguments: a short buffer makes snprintf report the length
    // needed, and the second pass has that plus one for the terminator. A negative result adds
    // nothing.
    for (;;) {
        int n;
        if (bFloat)
            n = s.precision >= 0 ? snprintf(buf, cap, fmt, s.width, s.precision, a.d) : snprintf(buf, cap, fmt, s.width, a.d);
        else
            n = s.precision >= 0 ? snprintf(buf, cap, fmt, s.width, s.precision, value) : snprintf(buf, cap, fmt, s.width, value);
        if (n < 0) return;
        if (static_cast<size_t>(n) < cap) {
            AppendAscii(out, buf, static_cast<size_t>(n));
            return;
        }
        heapBuf.resize(static_cast<size_t>(n) + 1);
        buf = heapBuf.data();
        cap = heapBuf.size();
    }
}

// Formats one conversion described by s with its argument a.
template <typename T> void AppendConversion(std::basic_string<T> &out, const FormatSpec &s, const Arg &a)
{
    constexpr bool bWideText = sizeof(T) > 1;
    switch (s.type) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
        AppendNumber(out, s, a);
        return;
    case 'c': case 'C': {
        // Which width the character has: the string's own for 'c', the
        // other for 'C', unless a size prefix says.
        bool bWide = s.size == Size::Long || s.size == Size::Wide ? true
                     : s.size == Size::Short                      ? false
                                                                  : (s.type == 'c') == bWideText;
        if (bWide) {
            // The character came as an int. Its length is given as 1 rather than measured, so a
            // zero character still counts as one in the padding.
            wchar_t ch = static_cast<wchar_t>(a.i);
            AppendPadded(out, s, &ch, 1);
        } else {
            char ch = static_cast<char>(a.i);
            AppendPadded(out, s, &ch, 1);
        }
        return;
    }
    case 's': case 'S': {
        // Without a prefix, 's' in wide text compares true == true and is wide, 'S' there false ==
        // true and is 8-bit. In 8-bit text the same comparison turns both round.
        bool bWide = s.size == Size::Long || s.size == Size::Wide ? true
                     : s.size == Size::Short                      ? false
                                                                  : (s.type == 's') == bWideText;
        // The replacement text obeys width and precision like other text, so "%.3s" with a null
        // pointer prints "(nu".
        if (a.p == nullptr) {
            static const char null[] = "(null)";
            AppendPadded(out, s, null, BoundedLength(null, s.precision));
        } else if (bWide) {
            auto *p = static_cast<const wchar_t *>(a.p);
            AppendPadded(out, s, p, BoundedLength(p, s.precision));
        } else {
            auto *p = static_cast<const char *>(a.p);
            AppendPadded(out, s, p, BoundedLength(p, s.precision));
        }
        return;
    }
    case 'p': {
        // Two hex digits for each byte of a pointer, and the terminator. The digits always fill
        // that length, so a 64-bit pointer shows 16.
        char buf[2 * sizeof(void *) + 1];
        snprintf(buf, sizeof(buf), "%0*llX", static_cast<int>(2 * sizeof(void *)),
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.p)));
        // Clearing the zero flag in a copy makes a wider field fill with spaces, not more zeros in
        // front of the address.
        FormatSpec plain = s;
        plain.zero = false;
        AppendPadded(out, plain, buf, strlen(buf));
        return;
    }
    // Inserts does not filter its types as Printf does, so an unknown type or 'n' can arrive here.
    // It has used its argument but prints nothing.
    default:
        return;
    }
}

template <typename T> std::basic_string<T> Printf(const T *pszFormat, va_list args)
{
    CNumericLocale numeric;
    va_list ap;
    // Reading from a copy leaves the caller's list where it was.
    va_copy(ap, args);
    std::basic_string<T> out;
    for (const T *p = pszFormat; *p;) {
        if (*p != '%') {
            const T *q = p;
            while (*q && *q != '%') ++q;
            out.append(p, static_cast<size_t>(q - p));
            p = q;
            continue;
        }
        const T *start = p++;
        // Only a directly doubled '%' is the escape. "%5%" goes on to the parser, is found to be
        // no conversion and stays as written.
        if (*p == '%') {
            out += static_cast<T>('%');
            ++p;
            continue;
        }
        // Starred values are read from ap during the parse, before the argument itself, which is
        // the order in which "%*d" expects them.
        FormatSpec s = ParseFormatSpec(p, [&] { return va_arg(ap, int); });
        // Type 0 needs its own test, because strchr would find it as the terminator of the list.
        if (s.type == 0 || strchr("diuoxXeEfFgGaAcCsSpn", s.type) == nullptr) {
            // Not a conversion: the text stays as written.
            if (*p) ++p;
            // start still points at the '%', so "%k" is copied whole. A '%' that ends the format
            // is kept as well, since p does not move past the terminator.
            out.append(start, static_cast<size_t>(p - start));
            continue;
        }
        ++p;
        Arg a = FetchArg(KindOf(s), ap);
        if (s.type != 'n') AppendConversion(out, s, a);  // %n writes nowhere
    }
    va_end(ap);
    return out;
}

template <typename T> std::basic_string<T> Inserts(const T *pszFormat, va_list args)
{
    CNumericLocale numeric;
    // text points into the format or into the static escape arrays and owns nothing; it is null
    // for an insert.
    struct Piece {
        const T *text;
        size_t length;
        int index;  // 0: literal text
        FormatSpec conversion;
    };
    std::vector<Piece> pieces;
    // An index has at most two digits, so 100 slots cover 1 to 99. kinds is not initialised and
    // may be read only where used is true.
    ArgKind kinds[100];
    bool used[100] = {};
    int maxIndex = 0;
    auto literal = [&](const T *p, size_t n) { pieces.push_back({ p, n, 0, FormatSpec() }); };
    static const T kCrLf[] = { '\r', '\n' }, kTab[] = { '\t' }, kCr[] = { '\r' };

    for (const T *p = pszFormat; *p;) {
        if (*p != '%') {
            const T *q = p;
            while (*q && *q != '%') ++q;
            literal(p, static_cast<size_t>(q - p));
            p = q;
            continue;
        }
        ++p;
        // Ends the message here: the pieces gathered so far are still rendered, and the rest of
        // the format is ignored.
        if (*p == '0') break;
        if (*p >= '1' && *p <= '9') {
            int index = *p++ - '0';
            // A second digit always belongs to the index, so "%123" is insert 12 followed by the
            // text "3".
            if (IsDigit(*p)) index = index * 10 + (*p++ - '0');
            FormatSpec s;
            s.type = 's';
            if (*p == '!') {
                const T *q = p + 1;
                while (*q && *q != '!') ++q;
                // Without a closing '!' p stays put, so "%1!d" is a plain string insert followed
                // by the text "!d".
                if (*q == '!') {
                    const T *sp = p + 1;
                    FormatSpec parsed = ParseFormatSpec(sp, [] { return 0; });
                    // The form counts only if its type character stands right before the closing
                    // '!'. "!5d!" passes; "!dx!" falls back to a string insert. Both are skipped
                    // in the output.
                    if (sp + 1 == q && parsed.type != 0) s = parsed;
                    p = q + 1;
                }
            }
            // An argument can be fetched just once, so its first mention fixes the type. Later
            // mentions keep their own layout but use that same value.
            if (!used[index]) {
                used[index] = true;
                kinds[index] = KindOf(s);
            }
            maxIndex = std::max(maxIndex, index);
            pieces.push_back({ nullptr, 0, index, s });
            continue;
        }
        switch (*p) {
        case 'n': literal(kCrLf, 2); break;
        case 't': literal(kTab, 1); break;
        case 'r': literal(kCr, 1); break;
        // Leaves p on the terminator so that the loop ends; the ++p below would step past it. The
        // lone '%' is dropped.
        case 0: continue;
        default: literal(p, 1); break;  // %%, "% ", %. and %! give the character
        }
        ++p;
    }

    va_list ap;
    va_copy(ap, args);
    std::vector<Arg> values(static_cast<size_t>(maxIndex) + 1);
    // Arguments can be reached only in order, so gaps must be read too. A format naming just %3
    // reads 1 and 2 as pointers to get there.
    for (int i = 1; i <= maxIndex; ++i) values[i] = FetchArg(used[i] ? kinds[i] : ArgKind::Pointer, ap);
    va_end(ap);

    std::basic_string<T> out;
    for (const Piece &piece : pieces) {
        if (piece.index == 0) out.append(piece.text, piece.length);
        else AppendConversion(out, piece.conversion, values[piece.index]);
    }
    return out;
}

} // namespace

template <typename T> std::basic_string<T> FormatPrintf(const T *pszFormat, va_list args) { return Printf(pszFormat, args); }
template <typename T> std::basic_string<T> FormatInserts(const T *pszFormat, va_list args) { return Inserts(pszFormat, args); }

// The template bodies are visible in this source alone, so other sources can link to these two
// character types and no others.
template std::wstring FormatPrintf<wchar_t>(const wchar_t *, va_list);
template std::string FormatPrintf<char>(const char *, va_list);
template std::wstring FormatInserts<wchar_t>(const wchar_t *, va_list);
template std::string FormatInserts<char>(const char *, va_list);

} // namespace mfcimpl
