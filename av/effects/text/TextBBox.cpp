/*
 * Measures by walking a column as a renderer would: wherever text is reported, the box of the
 * whole line it stands on is joined to one running box. Both entry points empty that box first, so
 * an object can measure again.
 */
#include "effects/text/TextBBox.h"

#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Selection.h>
#include <Story/Story.h>

namespace QuarnAV {

CRect CTextBBox::GetBBox(const Story::CColumn& column)
{
    m_bbox.SetRectEmpty();
    SetSelectionOnly(false);
    VisitColumn(column);
    return m_bbox;
}

CRect CTextBBox::GetBBox(const Story::CSelection& selection)
{
    m_bbox.SetRectEmpty();
    const Story::CStory* story = selection.GetStory();
    if (!story || selection.IsEmpty() || story->GetLayoutCount() == 0)
        return m_bbox;
    SetSelection(selection.GetFirst(), selection.GetLast());
    SetSelectionOnly(true);
    const Story::CLayout* layout = story->GetLayout(0);
    for (int c = 0; c < layout->GetColumnCount(); ++c)
        VisitColumn(*layout->GetColumn(c));
    SetSelectionOnly(false);
    return m_bbox;
}

void CTextBBox::AddText(const CPoint&, const CString&, const CDWordArray&)
{
    // An all-zero box has gathered nothing yet, so the first line's box is taken as it is.
    if (m_bbox.IsRectNull())
        m_bbox = GetLineBox();
    else
        m_bbox.UnionRect(m_bbox, GetLineBox());
}

} // namespace QuarnAV
