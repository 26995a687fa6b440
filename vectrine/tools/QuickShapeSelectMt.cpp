#include "tools/QuickShapeSelectMt.h"

IMPLEMENT_DYNCREATE(CQuickShapeSelectMt, CSelectMt)
