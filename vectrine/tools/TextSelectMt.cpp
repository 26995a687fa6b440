#include "tools/TextSelectMt.h"

IMPLEMENT_DYNCREATE(CTextSelectMt, CSelectMt)
