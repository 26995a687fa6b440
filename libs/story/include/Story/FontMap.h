// Which installed faces stand in, in order of preference, for a face a story
// names that this system lacks. Faces compare without case. A face's list is
// kept, in the archive and in the registry's text, as one substitute text
// with the faces on lines of their own, so that a map of single substitutes
// reads and writes as it always did.
#pragma once

#include "StoryForward.h"

#include <afx.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Story {

class CFontMap
{
public:
    // An empty substitute removes the face's entry.
    void SetSubstitute(LPCTSTR face, LPCTSTR substitute);
    // The face's substitutes in order; an empty list removes its entry.
    // Empty names and repeats are dropped.
    void SetSubstitutes(LPCTSTR face, const std::vector<CString>& substitutes);
    std::vector<CString> GetSubstitutes(LPCTSTR face) const;
    // The faces that have substitutes, in the map's order.
    std::vector<CString> GetFaces() const;
    // The first substitute, or the face itself when it has none.
    CString Map(LPCTSTR face) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Drops from faces those this system can show: installed ones, and those
    // with an installed substitute.
    void RemoveFontsAvailable(std::vector<CString>& faces, const std::function<bool(LPCTSTR)>& isInstalled) const;
    void Clear() { m_entries.clear(); }
    bool operator==(const CFontMap& other) const { return m_entries == other.m_entries; }

    // The map as one line of "face=substitute" pairs joined by ";", as the
    // registry keeps it; unreadable pairs are skipped.
    CString ToText() const;
    void FromText(const CString& text);
    void Serialize(CArchive& ar);

    // A font map file: UTF-8 text, the line "Vectrine font map 1", then one
    // line a face: the face and its substitutes separated by tabs. Reading
    // fills the map only from a whole, well-formed file (false otherwise,
    // the map left as it was).
    std::string ToFileText() const;
    bool FromFileText(const std::string& bytes);

private:
    std::vector<std::pair<CString, CString>> m_entries;
};

} // namespace Story
