// The line styles of older documents as the rendering library's line styles
// and line fills: width in document units, line ends mapped, the colour
// through the older colours' conversion.
#pragma once

#include <afx.h>

#include <memory>

class CLsBase;
namespace QuarnGDI {
class CFill;
class CLineStyle;
}

// New objects, the caller's.
QuarnGDI::CLineStyle* ConvertOldLineStyle(const CLsBase& style);
QuarnGDI::CFill* ConvertOldLineFill(const CLsBase& style);
// Reads an older line style and replaces both targets with its conversions.
void ReadOldLineStyle(CArchive& ar, std::unique_ptr<QuarnGDI::CLineStyle>& style, std::unique_ptr<QuarnGDI::CFill>& fill);
