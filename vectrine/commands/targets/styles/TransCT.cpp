#include "commands/targets/styles/TransCT.h"

IMPLEMENT_DYNAMIC(CTransCT, CBaseCt)
