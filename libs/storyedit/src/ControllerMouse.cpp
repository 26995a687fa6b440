/*
 * Turns mouse messages into a text selection through three states: idle, selecting from an anchor,
 * and waiting to see whether a press on selected text becomes a drag. A press picks the state and
 * captures the mouse, moves extend the selection or start the drag, and release or cancel returns
 * to idle. SetColumn has to supply the column and its transform first, as hits are found through
 * them. The handlers return whether they used the message.
 */
#include "QuiStory/ControllerMouse.h"

#include "QuiStory/ColumnHit.h"

#include <Q2DDblPoint.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <algorithm>
#include <cstdlib>

namespace QuiStory {

void CControllerMouse::SetColumn(Story::CColumn* pColumn, const Q2DLtGeneral& columnToWindow)
{
    m_pColumn = pColumn;
    m_columnToWindow = columnToWindow;
    if (pColumn == nullptr)
        m_state = Idle;
}

int CControllerMouse::GlyphAt(const CPoint& window) const
{
    if (m_pColumn == nullptr)
        return -1;
    // The stored transform leads from column to window, so its inverse brings the mouse point into
    // the column.
    Q2DDblPoint at(window.x, window.y);
    m_columnToWindow.GetInverse().ApplyTo(at);
    return GlyphAtColumnPoint(*m_pColumn, at.x, at.y);
}

bool CControllerMouse::OnLButtonDown(UINT, const CPoint& window)
{
    const int glyph = GlyphAt(window);
    if (glyph < 0 || m_pSelection == nullptr || m_pSelection->GetStory() == nullptr)
        return false;
    m_press = window;
    // Both ends count as on the selection, so a press just at its edge can still drag it.
    if (!m_pSelection->IsEmpty() && glyph >= m_pSelection->GetFirst() && glyph <= m_pSelection->GetLast()) {
        // Pressed on the selected text: a drag of it, or a click placing the caret.
        m_state = MaybeDrag;
        m_anchor = glyph;
    } else {
        m_state = Selecting;
        m_anchor = glyph;
        m_pSelection->Select(glyph, glyph);
    }
    ::SetCapture(m_hWnd);
    return true;
}

bool CControllerMouse::OnMouseMove(UINT, const CPoint& window)
{
    switch (m_state) {
    case Selecting: {
        const int glyph = GlyphAt(window);
        // The anchor stays put while the ends are ordered, so dragging back past it selects
        // leftwards.
        if (glyph >= 0 && m_pSelection != nullptr)
            m_pSelection->Select(std::min(m_anchor, glyph), std::max(m_anchor, glyph));
        return true;
    }
    case MaybeDrag: {
        // A small tremble of the hand within the system's drag distance, at least one pixel, stays
        // a click.
        const int dx = std::max(::GetSystemMetrics(SM_CXDRAG), 1), dy = std::max(::GetSystemMetrics(SM_CYDRAG), 1);
        if (std::abs(window.x - m_press.x) <= dx && std::abs(window.y - m_press.y) <= dy)
            return true;
        // The state and the capture are given up before the callback, so a drag loop run there
        // starts without this window holding the mouse.
        m_state = Idle;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        if (m_startDragDrop)
            m_startDragDrop();
        return true;
    }
    default:
        return false;
    }
}

bool CControllerMouse::OnLButtonUp(UINT, const CPoint& window)
{
    if (m_state == Idle)
        return false;
    if (m_state == MaybeDrag && m_pSelection != nullptr) {
        // A click on the selection puts the caret there.
        const int glyph = GlyphAt(window);
        // A release where no glyph is found falls back to the place pressed.
        m_pSelection->Select(glyph >= 0 ? glyph : m_anchor, glyph >= 0 ? glyph : m_anchor);
    }
    m_state = Idle;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    return true;
}

bool CControllerMouse::OnLButtonDblClk(UINT, const CPoint& window)
{
    const int glyph = GlyphAt(window);
    Story::CStory* pStory = m_pSelection != nullptr ? m_pSelection->GetStory() : nullptr;
    if (glyph < 0 || pStory == nullptr || pStory->IsClientEmpty())
        return false;
    // Grows both ways over word glyphs: in "one two", glyph 5 gives 4 to 7. Where no word touches
    // the glyph, the range stays empty and places the caret.
    int first = glyph, last = glyph;
    while (first > 0 && pStory->IsWordPart(first - 1))
        --first;
    while (last < pStory->GetClientGlyphCount() && pStory->IsWordPart(last))
        ++last;
    m_pSelection->Select(first, last);
    m_state = Idle;
    return true;
}

// Ends the tracking but leaves the selection as the last move made it.
bool CControllerMouse::OnCancelMode()
{
    if (m_state == Idle)
        return false;
    m_state = Idle;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    return true;
}

} // namespace QuiStory
