// The root's events. Listeners hear of changes to a story's text or
// attributes (commands send them through the selection they act on), of
// text that must be drawn again (a layout composed afresh), of the caret
// moving and of the edited text selection changing.
#pragma once

#include "StoryForward.h"

#include <atltypes.h>

#include <functional>
#include <vector>

namespace Story {

struct CStoryChange
{
    enum Kind { Text = 1, Paragraphs = 2, GlyphAtts = 3 };
    int kind { 0 };
    CStory* story { nullptr };
    int first { 0 };  // glyphs first..last (last excluded)
    int last { 0 };
};

// A caret position in a layout: before the glyph. No layout: no caret.
struct CLayPos
{
    CLayout* layout { nullptr };
    int glyph { 0 };
};

class CEventRouter
{
public:
    using StoryListener = std::function<void(const CStoryChange&)>;
    // The column and the part of it (column coordinates) to draw again.
    using DrawListener = std::function<void(CColumn&, const CRect&)>;
    using ShowCaretListener = std::function<void(const CLayPos&)>;
    using SelectionListener = std::function<void(const CSelection&)>;

    // Each returns the listener's number, for removing it.
    int AddStoryListener(StoryListener listener);
    int AddDrawListener(DrawListener listener);
    int AddShowCaretListener(ShowCaretListener listener);
    int AddSelectionListener(SelectionListener listener);
    // Whichever kind the number names.
    void RemoveListener(int id);
    int GetListenerCount() const;

    void SendStoryChange(const CStoryChange& change) const;
    void SendDraw(CColumn& column, const CRect& rect) const;
    void SendShowCaret(const CLayPos& pos) const;
    void SendSelection(const CSelection& selection) const;

private:
    template <typename Listener> using List = std::vector<std::pair<int, Listener>>;
    template <typename Listener, typename... Args> static void Send(const List<Listener>& list, Args&&... args);

    List<StoryListener> m_storyListeners;
    List<DrawListener> m_drawListeners;
    List<ShowCaretListener> m_caretListeners;
    List<SelectionListener> m_selectionListeners;
    int m_nextId { 1 };
};

} // namespace Story
