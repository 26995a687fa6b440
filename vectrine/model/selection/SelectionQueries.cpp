/*
 * Finds objects of a given class in a list and does whole-number sums on distances and angles. The
 * typed finders share two untyped helpers; angles count 36000 to the turn.
 */
#include "model/selection/SelectionQueries.h"

#include "model/document/VnDocModel.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/quickshapes/QShapeDo.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

CBaseDo* FindFirst(CDoContainer& list, const CRuntimeClass* pClass) { return list.FindFirstOfClass(pClass); }

// Null for a null list, for any count but one, and when the lookup finds nothing of the class.
CBaseDo* GetSingle(CDoContainer* pList, const CRuntimeClass* pClass)
{
    return pList != nullptr && pList->GetCount() == 1 ? pList->FindFirstOfClass(pClass) : nullptr;
}

} // namespace

#define VN_FIND_QUERIES(Class, Name)                                                                                  \
    Class* FindFirst##Name(CDoContainer& list) { return static_cast<Class*>(FindFirst(list, RUNTIME_CLASS(Class))); } \
    Class* GetSingle##Name(CDoContainer* pList) { return static_cast<Class*>(GetSingle(pList, RUNTIME_CLASS(Class))); }

VN_FIND_QUERIES(CFilledDo, FilledDo)
VN_FIND_QUERIES(CNewBitmapDo, NewBitmapDo)
VN_FIND_QUERIES(CDimensionLineDo, DimensionLineDo)
VN_FIND_QUERIES(CQShapeDo, QShapeDo)

#undef VN_FIND_QUERIES

CVnDocModel* AsVnDocModel(QuarnUiGdi::CDocModel* pModel) { return dynamic_cast<CVnDocModel*>(pModel); }

int ApproxDistance(int x1, int y1, int x2, int y2)
{
    const int64_t dx = std::llabs(int64_t(x1) - x2);
    const int64_t dy = std::llabs(int64_t(y1) - y2);
    // The longer side plus half the shorter, never less than the true distance: 30 by 40 gives 70
    // - 15 = 55, not 50.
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
    // Both angles must be within 0 to 35999 for the sum to stay there: 35000 and 2000 give 1000.
    if (ua < 36000u - ub)
        return static_cast<int>(ua + ub);
    return static_cast<int>(ua + ub - 36000u);
}

int AngleDifference(int a, int b)
{
    int difference = (a - b) % 36000;
    // The remainder takes the sign of a - b: 1000 and 35000 give -34000, which becomes 2000.
    if (difference < 0)
        difference += 36000;
    return difference;
}
