/*
 * Keeps a list of callbacks for each kind of event and passes an event to the list of its kind.
 * All lists draw their ids from one counter, so an id names one listener whatever its kind, and
 * removal can search every list.
 */
#include "Story/Events.h"

#include <algorithm>

namespace Story {

int CEventRouter::AddStoryListener(StoryListener listener)
{
    m_storyListeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

int CEventRouter::AddDrawListener(DrawListener listener)
{
    m_drawListeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

int CEventRouter::AddShowCaretListener(ShowCaretListener listener)
{
    m_caretListeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

int CEventRouter::AddSelectionListener(SelectionListener listener)
{
    m_selectionListeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

// An id that no list holds removes nothing.
void CEventRouter::RemoveListener(int id)
{
    const auto named = [id](const auto& entry) { return entry.first == id; };
    std::erase_if(m_storyListeners, named);
    std::erase_if(m_drawListeners, named);
    std::erase_if(m_caretListeners, named);
    std::erase_if(m_selectionListeners, named);
}

int CEventRouter::GetListenerCount() const
{
    return static_cast<int>(m_storyListeners.size() + m_drawListeners.size() + m_caretListeners.size() +
                            m_selectionListeners.size());
}

template <typename Listener, typename... Args> void CEventRouter::Send(const List<Listener>& list, Args&&... args)
{
    // A listener may add or remove listeners: the present ones hear it.
    const auto listeners = list;
    // Since the loop runs over a copy, a listener removed during the sending is still called, and
    // one added waits for the next event. The arguments are passed on as named values, not
    // forwarded, so one listener cannot move them away from the next.
    for (const auto& entry : listeners)
        entry.second(args...);
}

void CEventRouter::SendStoryChange(const CStoryChange& change) const { Send(m_storyListeners, change); }

void CEventRouter::SendDraw(CColumn& column, const CRect& rect) const { Send(m_drawListeners, column, rect); }

void CEventRouter::SendShowCaret(const CLayPos& pos) const { Send(m_caretListeners, pos); }

void CEventRouter::SendSelection(const CSelection& selection) const { Send(m_selectionListeners, selection); }

} // namespace Story
