/*
 * Supplies the run-time class data by which MFC identifies CBaseCt.
 */
#include "commands/BaseCt.h"

IMPLEMENT_DYNAMIC(CBaseCt, CCmdTarget)
