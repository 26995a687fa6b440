// Which installed face stands in for a face a story names that this system
// lacks. Faces compare without case.
#pragma once

#include "StoryForward.h"

#include <afx.h>

#include <functional>
#include <utility>
#include <vector>

namespace Story {

class CFontMap
{
public:
    // An empty substitute removes the face's entry.
    void SetSubstitute(LPCTSTR face, LPCTSTR substitute);
    // The substitute, or the face itself when it has none.
    CString Map(LPCTSTR face) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Drops from faces those this system can show: installed ones, and those
    // whose substitute is installed.
    void RemoveFontsAvailable(std::vector<CString>& faces, const std::function<bool(LPCTSTR)>& isInstalled) const;
    void Clear() { m_entries.clear(); }
    bool operator==(const CFontMap& other) const { return m_entries == other.m_entries; }

    // The map as one line of "face=substitute" pairs joined by ";", as the
    // registry keeps it; unreadable pairs are skipped.
    CString ToText() const;
    void FromText(const CString& text);
    void Serialize(CArchive& ar);

private:
    std::vector<std::pair<CString, CString>> m_entries;
};

} // namespace Story
