/*
 * Gives CDrawContext MFC run-time class information, based on CPaintContext.
 */
#include "core/DrawContext.h"

IMPLEMENT_DYNAMIC(CDrawContext, CPaintContext)
