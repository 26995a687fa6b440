/*
 * Walks a cursor through a private copy of the text. The constructor and every read finish by
 * skipping separators, so between calls the cursor stands on the start of a field or at the end,
 * and AtEnd is a reliable loop condition.
 */
#include "model/base/ParseStringList.h"

#include <climits>
#include <cwchar>

CParseStringList::CParseStringList(LPCTSTR text, LPCTSTR separators)
    : m_strText(text ? text : L"")
    , m_strSeparators(separators ? separators : L", \t\n\r")
{
    SkipSeparators();
}

bool CParseStringList::IsSeparator(TCHAR c) const
{
    return c != 0 && m_strSeparators.Find(c) >= 0;
}

void CParseStringList::SkipSeparators()
{
    while (!AtEnd() && IsSeparator(m_strText[m_nPos]))
        ++m_nPos;
}

TCHAR CParseStringList::NextChar()
{
    if (AtEnd())
        return 0;
    const TCHAR c = m_strText[m_nPos++];
    SkipSeparators();
    return c;
}

// Quotes may open anywhere in a field and are dropped: with the default separators, ab"c, d"e, f
// gives abc, de and then f. An unclosed quote runs to the end of the text.
CString CParseStringList::NextToken()
{
    CString field;
    while (!AtEnd() && !IsSeparator(m_strText[m_nPos])) {
        const TCHAR c = m_strText[m_nPos++];
        if (c != L'"') {
            field += c;
            continue;
        }
        while (!AtEnd() && m_strText[m_nPos] != L'"')
            field += m_strText[m_nPos++];
        if (!AtEnd())
            ++m_nPos;  // the closing quote
    }
    SkipSeparators();
    return field;
}

int CParseStringList::NextInt(int minimum, int maximum, int defaultValue)
{
    const CString field = NextToken();
    const wchar_t* text = field.GetString();
    const wchar_t* digits = text[0] == L'-' ? text + 1 : text;
    // The field is already consumed, so the next read moves on even when the default is returned.
    if (*digits < L'0' || *digits > L'9')
        return defaultValue;
    wchar_t* end = nullptr;
    // Read wider than int so that 2147483648 is seen to exceed the maximum and is not wrapped;
    // still larger numbers clamp to the ends of long long.
    const long long value = std::wcstoll(text, &end, 10);
    if (value < minimum || value > maximum)
        return defaultValue;
    return static_cast<int>(value);
}
