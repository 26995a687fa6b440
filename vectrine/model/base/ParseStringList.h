// Reads fields from a separated list: runs of separators count as one, and
// text between double quotes is taken as it stands, separators included.
#pragma once

#include <afx.h>

#include <climits>

class CParseStringList
{
public:
    // Null separators give ", \t\n\r". Leading separators are skipped.
    CParseStringList(LPCTSTR text, LPCTSTR separators = nullptr);

    bool AtEnd() const { return m_nPos >= m_strText.GetLength(); }
    // The current character (0 at the end); then moves past it and any separators.
    TCHAR NextChar();
    // The current character (0 at the end), staying there.
    TCHAR PeekChar() const { return AtEnd() ? 0 : m_strText[m_nPos]; }
    // "" at the end.
    CString NextToken();
    // The next field as a number when it is one (an optional "-" and digits)
    // within [minimum, maximum]; otherwise the default.
    int NextInt(int minimum, int maximum, int defaultValue);
    int NextIntAny() { return NextInt(INT_MIN, INT_MAX, INT_MIN); }

private:
    bool IsSeparator(TCHAR c) const;
    void SkipSeparators();

    CString m_strText;
    CString m_strSeparators;
    int m_nPos { 0 };
};
