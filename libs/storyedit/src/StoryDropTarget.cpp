/*
 * Follows a drag over the story window and passes the drop to the owner. OnDragEnter tests the
 * data once and keeps the answer, OnDragOver turns each pointer position into a glyph and an
 * effect, and OnDrop uses the state those two left behind. Leaving or dropping clears the answer
 * and the marked glyph.
 */
#include "QuiStory/StoryDropTarget.h"

#include "QuiStory/ColumnHit.h"
#include "QuiStory/StoryData.h"

#include <Q2DDblPoint.h>
#include <Story/Column.h>

namespace QuiStory {

bool CStoryDropTarget::GetPos(const CPoint& window, Story::CLayout*& pLayout, int& glyph) const
{
    pLayout = nullptr;
    // A caller can get false with pLayout set, when a column is hit but no glyph is found in it.
    glyph = -1;
    Story::CColumn* pColumn = m_owner.GetColumnAt(window);
    if (pColumn == nullptr)
        return false;
    Q2DDblPoint at(window.x, window.y);
    m_owner.GetColumnToWindow(*pColumn).GetInverse().ApplyTo(at);
    glyph = GlyphAtColumnPoint(*pColumn, at.x, at.y);
    pLayout = pColumn->GetLayout();
    return glyph >= 0;
}

DROPEFFECT CStoryDropTarget::PickDropEffect(DWORD keyState)
{
    return (keyState & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CStoryDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pData, DWORD keyState, const CPoint& window)
{
    Story::CRoot* pRoot = m_owner.GetStoryRoot();
    m_bHoldsText = pData != nullptr && pRoot != nullptr && HoldsText(*pRoot, *pData);
    return OnDragOver(pWnd, pData, keyState, window);
}

DROPEFFECT CStoryDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD keyState, const CPoint& window)
{
    // OnDrop is given no key state, so the last one seen here is kept for it.
    m_keyState = keyState;
    m_nDropGlyph = -1;
    Story::CLayout* pLayout = nullptr;
    int glyph = -1;
    if (!m_bHoldsText || !GetPos(window, pLayout, glyph))
        return DROPEFFECT_NONE;
    m_nDropGlyph = glyph;
    return PickDropEffect(keyState);
}

void CStoryDropTarget::OnDragLeave(CWnd*)
{
    m_bHoldsText = false;
    m_nDropGlyph = -1;
}

DROPEFFECT CStoryDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pData, DROPEFFECT effect, const CPoint& window)
{
    // Copied first, because OnDragLeave clears m_bHoldsText.
    const DWORD keyState = m_keyState;
    const bool holdsText = m_bHoldsText;
    OnDragLeave(pWnd);
    if (!holdsText || pData == nullptr)
        return DROPEFFECT_NONE;
    return m_owner.OnStoryDrop(pWnd, pData, keyState, effect, window);
}

DROPEFFECT CStoryDropTarget::OnDragScroll(CWnd* pWnd, DWORD keyState, const CPoint& window)
{
    return m_owner.OnStoryDragScroll(pWnd, keyState, window);
}

} // namespace QuiStory
