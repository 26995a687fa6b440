#include "commands/targets/DatabaseCt.h"

IMPLEMENT_DYNAMIC(CDatabaseCt, CBaseCt)
