// The reading rules of the oldest documents' picture text: 8-bit characters
// with white space skipped before each value, numbers as a "C" locale
// stream reads them, braced and bracketed strings and byte blocks, and the
// skipping of values nobody reads. Like a stream, the reader has a failed
// state: once a read fails every later one fails too. What the format calls
// an error raises the generic file exception instead.
#pragma once

#include <afx.h>

#include <cstddef>
#include <cstdint>

class CLegacyTextReader
{
public:
    CLegacyTextReader(const BYTE* pBytes, size_t nBytes) : m_pBytes(pBytes), m_nBytes(nBytes) {}

    bool Failed() const { return m_failed; }
    void MarkFailed() { m_failed = true; }
    // Bytes not yet read.
    size_t Left() const { return m_nBytes - m_pos; }

    // White space skipped, the next character; 0 and failed at the end.
    char Get();
    // The next byte as it is; 0 and failed at the end.
    char Raw();
    // White space skipped, the next character left in place; -1 at the end.
    int Peek();
    // A character that must be c; anything else is an error.
    void Expect(char c);
    // A decimal digit (white space skipped); anything else is an error.
    int Digit();

    // Numbers as a stream reads them; one that cannot be read fails the
    // reader and gives 0 (out of range: the nearest limit).
    int Int();
    short Short();
    DWORD Unsigned();
    DWORD Hex();
    float Real();

    // A braced or bracketed string, 8-bit characters as UTF-16 units.
    CString String();
    // A braced or bracketed block into n bytes at pDest (the rest left as
    // it is); a bracketed block with fewer bytes left than n is an error.
    void Block(BYTE* pDest, size_t n);

    // The value after a tag nobody reads, c its first character.
    void SkipValue(char c);
    // The same, the first character taken as it is.
    void SkipTagValue();
    // The rest of a braced value whose "{" was read.
    void SkipBraced() { SkipBracedFrom(0); }

    // The generic file exception.
    [[noreturn]] static void Error();

private:
    bool IsSpace(int c) const { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void SkipSpace();
    // An optional sign and decimal digits as a 64-bit value; false when none.
    bool ReadDecimal(long long& value, bool allowSign);
    void SkipValueAt(char c, int depth);
    void SkipBracedFrom(int depth);

    const BYTE* m_pBytes;
    size_t m_nBytes;
    size_t m_pos { 0 };
    bool m_failed { false };
};
