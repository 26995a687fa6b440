// Glyph outlines of a LOGFONTW for text runs, and measuring: the fonts come
// from the drawing layer's font matching, the outlines from the font files,
// unhinted, so that text scales exactly with the drawing.
#pragma once
#include <QuarnGDI/contexts/DevicePath.h>
#include <QuarnGDI/contexts/RenderContext.h>

namespace QuarnGDI::Detail {

// The run's glyphs as rings in device pixels (flattened to a quarter
// pixel), filled by the winding rule. False when the font gives nothing.
// Glyphs wholly outside the clip (device pixels) are left out.
bool RunDevicePath(const LOGFONTW &font, const CTextRun &run, const Q2DLtGeneral &toDevice, const CRect &clip,
                   CDevicePath &path);
// The advance width of the characters (world units), and each one's advance when asked.
bool MeasureRun(const LOGFONTW &font, const wchar_t *text, int count, double &width, double *pAdvances);
// Ascent and descent of the font (world units, both positive).
bool FontMetrics(const LOGFONTW &font, double &ascent, double &descent);

}  // namespace QuarnGDI::Detail
