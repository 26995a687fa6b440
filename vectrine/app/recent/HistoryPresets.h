// The date groups of the browser's history tree: Today, Yesterday, the five
// weekdays before, a week, two weeks, a month, six months and a year ago,
// each from its start time (local midnight less whole days) on.
#pragma once

#include "app/recent/HistoryItem.h"

#include <vector>

class CHistory;
class CTreeCtrl;

// One group: its label as the item's name, its start as the item's time,
// and the paths shown in it.
class CHistoryPresetItem : public CHistoryItem
{
public:
    CHistoryPresetItem(const CString& label, const FILETIME& start) : CHistoryItem(label, start) {}

    const std::vector<CString>& GetPaths() const { return m_paths; }
    // False when the group shows the path already.
    bool AddPath(const CString& path);

private:
    std::vector<CString> m_paths;
};

class CHistoryPresets
{
public:
    // The groups as of now.
    CHistoryPresets();
    ~CHistoryPresets();

    int GetCount() const { return static_cast<int>(m_groups.size()); }
    CHistoryPresetItem* GetAt(int index) const { return m_groups[size_t(index)].Get(); }
    // The group an item of that time belongs to: the first whose start lies
    // before it; null when it is older than all.
    CHistoryPresetItem* FindGroup(const FILETIME& time) const;
    // Puts each existing file of the history into its group, once per group.
    void Fill(const CHistory& history);
    // The same, adding a top-level node per group that receives paths and a
    // child node per path.
    void FillTree(const CHistory& history, CTreeCtrl& tree);

private:
    std::vector<Kernel::CPtr<CHistoryPresetItem>> m_groups;
};
