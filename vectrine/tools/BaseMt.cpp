#include "tools/BaseMt.h"
#include "tools/LineSelectMt.h"
#include "tools/SelectMt.h"

IMPLEMENT_DYNAMIC(CBaseMt, CCmdTarget)
IMPLEMENT_DYNCREATE(CSelectMt, CBaseMt)
IMPLEMENT_DYNCREATE(CLineSelectMt, CSelectMt)
