// The root of a document's text: the stories, the unit they measure in and
// the font map. Its main serialisation is the document's "Story" stream.
#pragma once

#include "Events.h"
#include "FontMap.h"
#include "StoryForward.h"
#include "Unit.h"

#include <afx.h>

#include <vector>

namespace Story {

class CRoot : public CObject
{
    DECLARE_DYNAMIC(CRoot)
public:
    enum SerializeType { TypeMain = 0 };

    // Neither the factory nor the unit is taken over.
    CRoot(CFactory* pFactory, const CUnit& unit);
    ~CRoot() override;

    CFactory* GetFactory() const { return m_pFactory; }
    const CUnit& GetUnit() const { return m_unit; }
    CEventRouter& GetEventRouter() { return m_events; }
    CFontMap& GetFontMap() { return m_fontMap; }
    const CFontMap& GetFontMap() const { return m_fontMap; }
    int GetStoryCount() const
    {
        Compact();
        return static_cast<int>(m_stories.size());
    }
    CStory* GetStory(int i) const
    {
        Compact();
        return m_stories[static_cast<size_t>(i)];
    }
    // A story joins one root at a time; appending takes it from any other.
    void Append(CStory* pStory);
    void Remove(CStory* pStory);
    // A new story with the factory's default attributes (not yet appended).
    CStory* NewStory() const;
    CLayout* GetCurrentLayout() const { return m_pCurrentLayout; }
    // Both send a show-caret event for the caret's new place.
    void SetCurrentLayout(CLayout* pLayout);
    // The text selection being edited (the editor's, not owned), or null.
    CSelection* GetCurrentSelection() const { return m_pCurrentSelection; }
    void SetCurrentSelection(CSelection* pSelection);
    // Where the caret is: in the current layout, at the end of the current
    // selection when that is in the layout's story, else at its start; no
    // layout without a current layout.
    CLayPos GetCaretPos() const;
    // The selection changed: when it is the current one, the caret moves
    // (show-caret event) and then the selection event goes out.
    void NoteSelectionChanged(const CSelection& selection);

    // Forgets every story and the current layout; the unit and font map stay.
    void Init();
    void ClearCurrentLayout() { m_pCurrentLayout = nullptr; }
    // Lays out what is waiting; true while more is left.
    bool PartialUpdate();
    void FullUpdate(bool);
    // How many layouts the updates have looked at so far: what an update
    // costs, one look a layout for a full update.
    size_t GetLayoutsLookedAt() const { return m_layoutsLookedAt; }

    void SerializeMain(CArchive& ar, int type);

private:
    CFactory* m_pFactory;
    CUnit m_unit;
    CFontMap m_fontMap;
    CEventRouter m_events;
    // Closes the gaps stories that left have left in the list.
    void Compact() const;

    // Not owned: a story leaves when it dies. A story leaving leaves a gap
    // (null) closed on the next read, so that many stories dying one by one
    // cost no search or shift each.
    mutable std::vector<CStory*> m_stories;
    mutable size_t m_gaps { 0 };
    CLayout* m_pCurrentLayout { nullptr };
    CSelection* m_pCurrentSelection { nullptr };
    size_t m_layoutsLookedAt { 0 };
};

} // namespace Story
