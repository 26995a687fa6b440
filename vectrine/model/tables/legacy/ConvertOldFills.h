// The fill styles of older documents as the rendering library's fills, with
// control points for the library's default control rectangle (fitted to the
// objects afterwards).
#pragma once

#include <afx.h>

#include <memory>

class CFsBase;
namespace QuarnGDI {
class CFill;
}

// A new fill (the caller's); a kind this program does not know is no fill.
QuarnGDI::CFill* ConvertOldFillStyle(const CFsBase& style);
// Reads an older fill style and replaces the target with its conversion.
void ReadOldFillStyle(CArchive& ar, std::unique_ptr<QuarnGDI::CFill>& target);
