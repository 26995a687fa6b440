// The recent-file list: every document file opened or saved, with the time
// it was used, newest first, kept between runs in the per-user file
// "Recent\recent.dat". It feeds the File menu's numbered entries (each path
// once), the browser's history grouped by date and look-ups by name. A path
// may have several items, one per day it was used.
#pragma once

#include "app/recent/HistoryItem.h"

#include <afxwin.h>

#include <vector>

class CHistory : public CRecentFileList
{
public:
    // The File menu has commands for at most this many entries.
    static constexpr int kMaxMenuEntries = 16;

    CHistory(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 30);
    ~CHistory() override;

    // Removes the item at that position of the list (not the menu's).
    void Remove(int nIndex) override;
    // Adds the path used now and writes the file; temporary files ("tmp"
    // at the end) and paths AddWithTime refuses are left out.
    void Add(LPCTSTR lpszPathName) override;
    void UpdateMenu(CCmdUI* pCmdUI) override;
    // A missing or unreadable file gives an empty list; a damaged one also
    // gives an empty list and is renamed aside, never written over.
    void ReadList() override;
    // Writes the whole list beside the file and then puts it in its place;
    // a failure leaves the old file and is not reported.
    void WriteList() override;

    // Raises the file exception (bad path) for a null or over-long path or
    // one that cannot be made full. An item of the same path used earlier
    // today gives way to the new one.
    void AddWithTime(LPCTSTR path, const FILETIME& time);
    void RemoveAt(int position);
    // Removes every item of exactly that path.
    void RemoveByName(LPCTSTR path);
    void Clear();
    // The path reduced for the menu: its file name when it lies in the
    // current folder, else abbreviated to the display length with "\..."
    // for inner folders. FALSE past the end or for display length 0.
    BOOL GetItemDisplayName(CString& name, int position, LPCTSTR curDir, int curDirLength, BOOL atLeastName) const;
    // Newest first; items of the same time keep their order.
    void SortByTime();

    // The menu entry's item: the index-th distinct path, or null.
    const CHistoryItem* GetMenuItem(int menuIndex) const;
    // Position of the first item of that path, or -1.
    int FindByName(LPCTSTR path) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const CHistoryItem* GetAt(int position) const;
    int GetMaxMenuEntries() const { return m_nSize; }

    // The list's file form. Reading replaces the list, or empties it and
    // gives false when the form is damaged; writing raises the archive's
    // exceptions.
    bool ReadFrom(CFile& file);
    void WriteTo(CFile& file);

    // The file the list lives in; empty when the per-user area has none.
    static CString GetListFileName(bool create);
    // Where a damaged list file is put aside.
    static CString GetDamagedFileName(const CString& listFile);
    // The start of today (local midnight) as a UTC file time.
    static FILETIME GetStartOfToday();

private:
    std::vector<CHistoryItemPtr> m_items;
    // Set when a damaged file could not be put aside: it is kept as it is.
    bool m_bKeepFile { false };
};
