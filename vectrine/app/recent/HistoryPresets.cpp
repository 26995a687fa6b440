/*
 * Sorts the files of the history into date groups counted back from today's local midnight. The
 * constructor builds the groups from newest to oldest start, and FindGroup depends on that order.
 * Fill and FillTree both skip empty paths and files that no longer exist, then record each path in
 * its group; FillTree also mirrors the result in a tree control.
 */
#include "app/recent/HistoryPresets.h"

#include "Vectrine/RecentRes.h"
#include "app/recent/History.h"

#include <Common/FileName.h>

#include <afxcmn.h>
#include <atltime.h>

#include <algorithm>

namespace {

// Seconds between the file-time epoch (1601) and the time_t epoch (1970).
constexpr ULONGLONG kEpochSeconds = 11644473600ULL;
constexpr ULONGLONG kTicksPerSecond = 10000000ULL;
constexpr int kMaxLabelLength = 128;

FILETIME FileTimeOfTime(const CTime& time)
{
    // A time_t of 0 becomes 11644473600 seconds, or 116444736000000000 ticks of 100 ns.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(time.GetTime()) + kEpochSeconds) * kTicksPerSecond;
    return FILETIME { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
}

} // namespace

bool CHistoryPresetItem::AddPath(const CString& path)
{
    if (std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end())
        return false;
    m_paths.push_back(path);
    return true;
}

CHistoryPresets::CHistoryPresets()
{
    CString labels;
    labels.LoadString(IDS_HISTORY_GROUPS);
    std::vector<CString> names;
    int start = 0;
    for (CString label = labels.Tokenize(L"|", start); start >= 0; label = labels.Tokenize(L"|", start))
        names.push_back(label);
    // Makes indexes 0 to 6 valid below even if the resource string holds fewer labels; the missing
    // ones are then empty.
    names.resize(7);

    const CTime now = CTime::GetCurrentTime();
    const CTime midnight = now - CTimeSpan(0, now.GetHour(), now.GetMinute(), now.GetSecond());
    auto add = [this, &midnight](const CString& label, int days) {
        const CTime start = midnight - CTimeSpan(days, 0, 0, 0);
        m_groups.emplace_back(new CHistoryPresetItem(label, FileTimeOfTime(start)));
    };
    add(names[0], 0);
    add(names[1], 1);
    for (int days = 2; days <= 6; ++days)
        add((midnight - CTimeSpan(days, 0, 0, 0)).Format(L"%A").Left(kMaxLabelLength), days);
    // Days back from midnight, ascending so that the starts go on getting older after the weekday
    // groups.
    const int ranges[] = { 7, 14, 28, 182, 365 };
    for (int i = 0; i < 5; ++i)
        add(names[size_t(i + 2)], ranges[i]);
}

CHistoryPresets::~CHistoryPresets() = default;

CHistoryPresetItem* CHistoryPresets::FindGroup(const FILETIME& time) const
{
    const ULONGLONG ticks = CHistoryItem(CString(), time).GetTicks();
    for (const Kernel::CPtr<CHistoryPresetItem>& group : m_groups)
        if (group->GetTicks() < ticks)
            return group.Get();
    return nullptr;
}

void CHistoryPresets::Fill(const CHistory& history)
{
    for (int i = 0; i < history.GetCount(); ++i) {
        const CHistoryItem* pItem = history.GetAt(i);
        if (pItem->GetPathName().IsEmpty() || !QCFileName::Exists(pItem->GetPathName()))
            continue;
        if (CHistoryPresetItem* pGroup = FindGroup(pItem->GetTime()))
            pGroup->AddPath(pItem->GetPathName());
    }
}

void CHistoryPresets::FillTree(const CHistory& history, CTreeCtrl& tree)
{
    for (int i = 0; i < history.GetCount(); ++i) {
        const CHistoryItem* pItem = history.GetAt(i);
        if (pItem->GetPathName().IsEmpty() || !QCFileName::Exists(pItem->GetPathName()))
            continue;
        CHistoryPresetItem* pGroup = FindGroup(pItem->GetTime());
        if (!pGroup)
            continue;
        // Has to be tested before AddPath, since an empty group means its node is not in the tree
        // yet. Groups already filled by Fill would therefore get no node.
        if (pGroup->GetPaths().empty()) {
            HTREEITEM hGroup = tree.InsertItem(pGroup->GetPathName());
            // The node keeps a plain pointer, so its item data is valid only while this object's
            // groups exist.
            tree.SetItemData(hGroup, reinterpret_cast<DWORD_PTR>(pGroup));
        }
        if (!pGroup->AddPath(pItem->GetPathName()))
            continue;
        // Finds the group's node again by its label among the top-level nodes.
        for (HTREEITEM hNode = tree.GetRootItem(); hNode; hNode = tree.GetNextSiblingItem(hNode)) {
            if (tree.GetItemText(hNode) == pGroup->GetPathName()) {
                tree.InsertItem(pItem->GetPathName(), hNode);
                break;
            }
        }
    }
}
