// Small queries the commands, tools, panes and dialogs share: the single
// object of a kind a selection stands for, cheap distances and angle sums.
#pragma once

#include <afxwin.h>

class CDoContainer;
class CBaseDo;
class CFilledDo;
class CNewBitmapDo;
class CDimensionLineDo;
class CQShapeDo;
class CVnDocModel;
namespace QuarnUiGdi {
class CDocModel;
}

// The first object of the kind in the list, the top level before any deeper one.
CFilledDo* FindFirstFilledDo(CDoContainer& list);
CNewBitmapDo* FindFirstNewBitmapDo(CDoContainer& list);
CDimensionLineDo* FindFirstDimensionLineDo(CDoContainer& list);
CQShapeDo* FindFirstQShapeDo(CDoContainer& list);

// Of a list holding exactly one object (null for a null list or any other count).
CFilledDo* GetSingleFilledDo(CDoContainer* pList);
CNewBitmapDo* GetSingleNewBitmapDo(CDoContainer* pList);
CDimensionLineDo* GetSingleDimensionLineDo(CDoContainer* pList);
CQShapeDo* GetSingleQShapeDo(CDoContainer* pList);

CVnDocModel* AsVnDocModel(QuarnUiGdi::CDocModel* pModel);

// dx + dy - min(dx, dy) / 2 of the absolute differences. Coordinates may
// span the whole 32-bit range; the result is held to the largest int.
int ApproxDistance(int x1, int y1, int x2, int y2);

CPoint GetCursorScreenPos();

// a + b in hundredths of a degree, wrapped below 36000 when a < 36000 - b
// fails (both taken as 16-bit values).
int AddAngle(int a, int b);
// a - b wrapped into 0..35999.
int AngleDifference(int a, int b);
