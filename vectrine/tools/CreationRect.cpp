/*
 * Each step relies on the one before: the corners are snapped, the free one is then constrained,
 * and the clamp gets a normalised rectangle.
 */
#include "tools/CreationRect.h"

#include "dialogs/controls/canvas/ViewSnapper.h"

CRect GetCreationRect(CViewSnapper* pSnapper, int spread, CPoint first, CPoint second, UINT keyFlags)
{
    if (pSnapper != nullptr) {
        pSnapper->SnapPosition(first, spread, 0);
        pSnapper->SnapPosition(second, spread, 0);
        pSnapper->ConstrainAspect(second, keyFlags);
    }
    CRect rect(first, second);
    rect.NormalizeRect();
    if (pSnapper != nullptr)
        pSnapper->ClampToNeighbours(rect, spread);
    // A box of no width or height still makes an object.
    if (rect.Width() == 0)
        rect.right = rect.left + 1;
    // A level drag from (50,40) to (10,40) normalises to 10..50 by 40..40 and leaves here with
    // bottom 41.
    if (rect.Height() == 0)
        rect.bottom = rect.top + 1;
    return rect;
}
