// A list of strings kept in one text, each entry followed by the delimiter
// ("a|b|c|"). Positions are 1-based character positions in the text; 0
// means none, or the end of the list.
#pragma once

#include <afx.h>

class CDelimStrings : public CObject
{
public:
    explicit CDelimStrings(wchar_t delimiter = L'|') : m_chDelimiter(delimiter) {}
    CDelimStrings(const CDelimStrings& other) : CObject() { *this = other; }
    CDelimStrings& operator=(const CDelimStrings& other);

    bool HasEntries() const { return m_nCount > 0; }
    int GetCount() const { return m_nCount; }
    const CString& GetText() const { return m_strText; }

    // Answers the position where the new entry begins.
    int Add(LPCWSTR text);
    // The position of the text searched from start (0 or less: from the
    // beginning); 0 when absent.
    int Find(LPCWSTR text, int start = 0) const;
    // The entry at the position; the position moves to the next entry, or
    // becomes 0 after the last. False when the position is no entry.
    bool GetNext(CString& text, int& position) const;

private:
    wchar_t m_chDelimiter;
    int m_nCount { 0 };
    CString m_strText;
};
