// Measures a composed column of title text without drawing it: the union of
// the boxes of the lines that carry text (a line of nothing but its end
// counts for nothing), or of those that carry selected text.
#pragma once

#include "effects/text/TextVisitor.h"

namespace Story {
class CSelection;
}

namespace QuarnAV {

class CTextBBox : public CTextVisitor
{
public:
    CTextBBox() = default;

    // Empty (0, 0, 0, 0) when no line carries text. The caller holds the
    // text engine's lock.
    CRect GetBBox(const Story::CColumn& column);
    // The lines of the selection's story's first layout that carry selected glyphs.
    CRect GetBBox(const Story::CSelection& selection);

protected:
    void AddText(const CPoint& pen, const CString& text, const CDWordArray& advances) override;

private:
    CRect m_bbox { 0, 0, 0, 0 };
};

} // namespace QuarnAV
