// What opening a document had to leave out or replace: a part that could
// not be read (the document opens with that part's defaults) or a picture
// that stands in for one that could not be read. Readers note into the
// report of the load that runs on their thread; the document shows the
// report once, after it has opened.
#pragma once

#include <afx.h>

#include <vector>

class CLoadReport
{
public:
    CLoadReport() = default;
    CLoadReport(const CLoadReport&) = delete;
    CLoadReport& operator=(const CLoadReport&) = delete;

    // Makes the report the one readers on this thread note into, for the
    // collector's lifetime.
    class CCollect
    {
    public:
        explicit CCollect(CLoadReport& report);
        ~CCollect();
        CCollect(const CCollect&) = delete;
        CCollect& operator=(const CCollect&) = delete;

    private:
        CLoadReport* m_previous;
    };

    // Adds the text (a string resource) to the running load's report; once
    // per text. Nothing when no load collects.
    static void Note(UINT textId);

    void Add(UINT textId);
    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }
    const std::vector<UINT>& GetEntries() const { return m_entries; }
    // The message: the file's name, then one line per entry.
    CString GetText(LPCTSTR fileName) const;
    // Shows the message (nothing for an empty report).
    void Show(LPCTSTR fileName);

private:
    std::vector<UINT> m_entries;
};
