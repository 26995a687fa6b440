/*
 * Supplies MFC's run-time class information for CDrawContext, with CPaintContext as its base.
 */
#include "model/draw/DrawContext.h"

IMPLEMENT_DYNAMIC(CDrawContext, CPaintContext)
