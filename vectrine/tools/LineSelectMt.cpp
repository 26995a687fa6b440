#include "tools/LineSelectMt.h"

IMPLEMENT_DYNCREATE(CLineSelectMt, CSelectMt)
