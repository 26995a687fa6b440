// The swatches of the older line styles: a bar across the rectangle for a
// solid line, dashes along it for a dotted one, a wedge for a calligraphic
// one. Flag 2 makes the bar as thick as the line at the device's
// resolution (else 3 pixels, or the rectangle's height for the wedge); flag
// 4 fills a solid bar with the line's colour instead of the current brush.
#pragma once

#include <afxwin.h>

class CLsBase;

void DrawOldLinePreview(CDC& cdc, const CLsBase& style, const CRect& rect, int flags);
