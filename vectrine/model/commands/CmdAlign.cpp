/*
 * Moves each selected object by a whole translation so that its bounds meet an anchor, and keeps
 * the opposite translation for undo. Do first picks a reference rectangle and derives the anchors
 * x and y from it. The aligning modes hold an anchor fixed for the whole loop, while the spacing
 * modes push it past each object just moved, so they depend on the objects being sorted first. The
 * two axes are worked out separately and applied in one transform.
 */
#include "model/commands/CmdAlign.h"

#include "Vectrine/CommandsRes.h"
#include "model/document/Spread.h"
#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>
#include <Q2DLtTranslate.h>

#include <algorithm>
#include <climits>
#include <cstdint>

IMPLEMENT_DYNAMIC(CCmdAlign, CCmdTransformBase)

namespace {

// Spacing modes place each object after the one before it, so Do sorts for them and measures
// against the selection.
bool IsSpacingX(int mode) { return mode == 8 || mode == 9; }
bool IsSpacingY(int mode) { return mode == 7 || mode == 10; }

// Edges and offsets of document coordinates may reach the whole 32-bit range:
// the arithmetic runs in 64 bits and the result is held to what a coordinate
// can be.
int Clamp(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// Half the extent, to be added to the low edge: 10 to 30 gives 10, so the centre is 20.
int64_t Half(int64_t low, int64_t high) { return (high - low) / 2; }

// (reference extent - sum of the objects' extents) / (n - 1), 0 below two.
int64_t AverageGap(int64_t extent, int64_t sum, int64_t count)
{
    // Extent 100 with three objects totalling 70 gives (100 - 70) / 2 = 15. The division drops any
    // remainder, and the gap is negative, making objects overlap, when they are wider together
    // than the reference.
    return count < 2 ? 0 : (extent - sum) / (count - 1);
}

} // namespace

CCmdAlign::CCmdAlign(int horizontal, int vertical, int gapX, int gapY, bool relativeToPages)
    : m_nHorizontal(horizontal), m_nVertical(vertical), m_nGapX(gapX), m_nGapY(gapY),
      m_bRelativeToPages(relativeToPages)
{
}

CCmdAlign::~CCmdAlign() = default;

CString CCmdAlign::GetDescription(int maxLength) const { return Shorten(QCResString(IDS_CMD_ALIGN), maxLength); }

QCCmd* CCmdAlign::Clone() const
{
    return new CCmdAlign(m_nHorizontal, m_nVertical, m_nGapX, m_nGapY, m_bRelativeToPages);
}

void CCmdAlign::Do(CSelection& selection)
{
    // Each run records its own way back; older entries would move objects twice on undo.
    m_positions.clear();
    if (IsSpacingX(m_nHorizontal))
        selection.Sort(CSelection::SortLeft);
    else if (IsSpacingY(m_nVertical))
        selection.Sort(CSelection::SortTop);
    const int count = selection.GetCount();
    if (count == 0)
        return;

    CRect reference;
    if (m_bRelativeToPages && selection.GetSpread() != nullptr) {
        reference = selection.GetSpread()->GetBounds();
    } else if (IsSpacingX(m_nHorizontal) || IsSpacingY(m_nVertical)) {
        selection.RecalcBounds();
        reference = selection.GetOutlineBounds();
    } else {
        // Plain alignment leaves the selection unsorted, so the last item is still the one the
        // others line up with.
        reference = selection.GetItem(count - 1)->GetBoundsRect(0);
    }

    // The left edge serves modes 1, 8 and 9 alike; for the spacing modes it is only the first
    // object's place.
    int64_t x = reference.left;
    if (m_nHorizontal == 3)
        x = reference.right;
    else if (m_nHorizontal == 5)
        x = reference.left + Half(reference.left, reference.right);
    int64_t y = reference.top;
    if (m_nVertical == 4)
        y = reference.bottom;
    else if (m_nVertical == 6)
        y = reference.top + Half(reference.top, reference.bottom);

    int64_t widths = 0, heights = 0;
    for (int i = 0; i < count; ++i) {
        const CRect& b = selection.GetItem(i)->GetBoundsRect(0);
        widths += int64_t(b.right) - b.left;
        heights += int64_t(b.bottom) - b.top;
    }
    const int64_t gapX = AverageGap(int64_t(reference.right) - reference.left, widths, count);
    const int64_t gapY = AverageGap(int64_t(reference.bottom) - reference.top, heights, count);

    CSpread* pSpread = selection.GetSpread();
    for (int i = 0; i < count; ++i) {
        CBaseDo* pObject = selection.GetItem(i);
        const CRect b = pObject->GetBoundsRect(0);
        int64_t dx = 0, dy = 0;
        if (m_nHorizontal == 3)
            dx = x - b.right;
        else if (m_nHorizontal == 5)
            dx = x - Half(b.left, b.right) - b.left;
        else if (m_nHorizontal != 0)
            dx = x - b.left;
        if (m_nVertical == 4)
            dy = y - b.bottom;
        else if (m_nVertical == 6)
            dy = y - Half(b.top, b.bottom) - b.top;
        else if (m_nVertical != 0)
            dy = y - b.top;
        // Clamped before the conversion, so the move and its negation below are both exact as
        // doubles.
        const double moveX = static_cast<double>(Clamp(dx)), moveY = static_cast<double>(Clamp(dy));
        pObject->Transform(Q2DLtGeneral(Q2DLtTranslate(moveX, moveY)));
        if (pSpread != nullptr)
            m_positions.emplace_back(new CObjectPosition(Q2DLtTranslate(-moveX, -moveY), *pSpread, pObject));
        // Read after the transform, as the next object starts from where this one now ends: a
        // right edge of 20 and a gap of 5 give x = 25.
        const CRect& moved = pObject->GetBoundsRect(0);
        if (m_nVertical == 7)
            y = int64_t(moved.bottom) + m_nGapY;
        else if (m_nVertical == 10)
            y = int64_t(moved.bottom) + gapY;
        if (m_nHorizontal == 8)
            x = int64_t(moved.right) + m_nGapX;
        else if (m_nHorizontal == 9)
            x = int64_t(moved.right) + gapX;
    }
    selection.SetDirty();
}

void CCmdAlign::UndoOn(CSelection& selection)
{
    for (const auto& position : m_positions)
        position->GetSavedObject()->Transform(position->GetTransform());
    selection.SetDirty();
}
