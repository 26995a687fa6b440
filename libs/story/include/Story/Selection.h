// A stretch of one story that commands act on: glyphs first..last (last
// excluded), and the attributes text typed next takes. While it is its
// root's current selection, every change of it is told to the root (the
// caret follows); one that goes stops being the current one.
#pragma once

#include "GlyphAtts.h"
#include "StoryForward.h"

#include <Kernel/Ptr.h>
#include <afx.h>

namespace Story {

class CSelection : public CObject
{
    DECLARE_DYNAMIC(CSelection)
public:
    CSelection();
    explicit CSelection(CStory* pStory);
    ~CSelection() override;
    CSelection(const CSelection& other);
    CSelection& operator=(const CSelection& other);

    CStory* GetStory() const { return m_story; }
    void SetStory(CStory* pStory);
    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }
    // Clamped to the story's client glyphs.
    void Select(int first, int last);
    void SelectAll();
    bool IsEmpty() const { return m_last <= m_first; }

    // The attributes at the selection's start (the story's defaults when empty).
    const CGlyphAtts& GetCurrentGlyphAtts() const;
    // Text typed next takes these (the selected glyphs are not changed).
    void ApplyToGlyphAtts(const CGlyphAttsDelta& delta);
    // Re-reads the current attributes after the story changed.
    void UpdateAtts();
    // The router of the story's root; null while the story has no root.
    CEventRouter* GetEventRouter() const;

private:
    void Changed() const;

    Kernel::CPtr<CStory> m_story;
    Kernel::CPtr<CGlyphAtts> m_typing;
    int m_first { 0 };
    int m_last { 0 };
};

} // namespace Story
