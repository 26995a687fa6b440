/*
 * Registers the square editor's runtime class; its handling is inherited.
 */
#include "tools/fill/SquareFillMt.h"

IMPLEMENT_DYNAMIC(CSquareFillMt, CAxesFillMt)
