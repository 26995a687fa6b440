/*
 * Finds objects of a given class in a list and offers small integer helpers for distances, angles
 * and the cursor position. The public finders are thin wrappers over two templates, so callers
 * need neither the templates nor the run-time class lookup. Angles count 36000 units to a full
 * turn.
 */
#include "commands/SelectionQueries.h"

#include "core/document/VnDocModel.h"
#include "objects/DoContainer.h"
#include "objects/FilledDo.h"
#include "objects/dimensions/DimensionLineDo.h"
#include "objects/pictures/NewBitmapDo.h"
#include "objects/quickshapes/QShapeDo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename T> T* FindFirst(CDoContainer& list)
{
    // The cast is unchecked and relies on the lookup returning an object of the class asked for,
    // or null.
    return static_cast<T*>(list.FindFirstOfClass(RUNTIME_CLASS(T)));
}

template <typename T> T* GetSingle(CDoContainer* pList)
{
    // A list of two objects gives null even when just one of them is a T.
    return pList != nullptr && pList->GetCount() == 1 ? FindFirst<T>(*pList) : nullptr;
}

} // namespace

CFilledDo* FindFirstFilledDo(CDoContainer& list) { return FindFirst<CFilledDo>(list); }
CNewBitmapDo* FindFirstNewBitmapDo(CDoContainer& list) { return FindFirst<CNewBitmapDo>(list); }
CDimensionLineDo* FindFirstDimensionLineDo(CDoContainer& list) { return FindFirst<CDimensionLineDo>(list); }
CQShapeDo* FindFirstQShapeDo(CDoContainer& list) { return FindFirst<CQShapeDo>(list); }

CFilledDo* GetSingleFilledDo(CDoContainer* pList) { return GetSingle<CFilledDo>(pList); }
CNewBitmapDo* GetSingleNewBitmapDo(CDoContainer* pList) { return GetSingle<CNewBitmapDo>(pList); }
CDimensionLineDo* GetSingleDimensionLineDo(CDoContainer* pList) { return GetSingle<CDimensionLineDo>(pList); }
CQShapeDo* GetSingleQShapeDo(CDoContainer* pList) { return GetSingle<CQShapeDo>(pList); }

CVnDocModel* AsVnDocModel(QuarnUiGdi::CDocModel* pModel) { return dynamic_cast<CVnDocModel*>(pModel); }

int ApproxDistance(int x1, int y1, int x2, int y2)
{
    // Widened before subtracting, since the difference of two ints can overflow an int.
    const int64_t dx = std::llabs(int64_t(x1) - x2);
    const int64_t dy = std::llabs(int64_t(y1) - y2);
    // The longer side plus half the shorter, without a square root: sides 30 and 40 give 30 + 40 -
    // 15 = 55, where the true distance is 50.
    const int64_t distance = dx + dy - (std::min(dx, dy) >> 1);
    return static_cast<int>(std::min<int64_t>(distance, INT_MAX));
}

CPoint GetCursorScreenPos()
{
    CPoint point(0, 0);
    ::GetCursorPos(&point);
    return point;
}

int AddAngle(int a, int b)
{
    const unsigned ua = static_cast<unsigned short>(a);
    const unsigned ub = static_cast<unsigned short>(b);
    // For angles from 0 to 35999 one subtraction is enough: 35000 + 2000 gives 1000.
    if (ua < 36000u - ub)
        return static_cast<int>(ua + ub);
    return static_cast<int>(ua + ub - 36000u);
}

int AngleDifference(int a, int b)
{
    // The remainder keeps the sign of the difference, so a negative one is raised by a turn: 1000
    // - 35000 = -34000 becomes 2000.
    int difference = (a - b) % 36000;
    if (difference < 0)
        difference += 36000;
    return difference;
}
