#include "commands/targets/objects/TextCt.h"

IMPLEMENT_DYNAMIC(CTextCt, CBaseCt)
