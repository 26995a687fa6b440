/*
 * Appends, searches and walks entries in one delimited text. Add and Find answer positions that
 * GetNext accepts, and GetNext passes on the position of the following entry until it reaches 0.
 */
#include "model/base/DelimStrings.h"

CDelimStrings& CDelimStrings::operator=(const CDelimStrings& other)
{
    m_nCount = other.m_nCount;
    m_chDelimiter = other.m_chDelimiter;
    m_strText = other.m_strText;
    return *this;
}

int CDelimStrings::Add(LPCWSTR text)
{
    const int position = m_strText.GetLength() + 1;
    m_strText += text ? text : L"";
    m_strText += m_chDelimiter;
    ++m_nCount;
    return position;
}

int CDelimStrings::Find(LPCWSTR text, int start) const
{
    const int from = start <= 0 ? 0 : start - 1;
    if (!text || from > m_strText.GetLength())
        return 0;
    // This matches any part of the text, so the position may lie inside an entry.
    const int found = m_strText.Find(text, from);
    return found < 0 ? 0 : found + 1;
}

bool CDelimStrings::GetNext(CString& text, int& position) const
{
    const int length = m_strText.GetLength();
    if (position < 1 || position > length) {
        position = 0;
        return false;
    }
    const int begin = position - 1;
    int end = m_strText.Find(m_chDelimiter, begin);
    if (end < 0)
        end = length;
    text = m_strText.Mid(begin, end - begin);
    // In "a|b|", position 1 yields "a" and moves to 3; position 3 yields "b" and gives 0.
    position = end + 1 >= length ? 0 : end + 2;
    return true;
}
