// Reads an ASCII DXF file's sections into a drawing. Entities the reader
// does not know are passed over; damage (a broken group, a count larger than
// the data, blocks that insert themselves or nest too deeply) refuses the
// file with a message.
#pragma once

#include "CAD/Drawing.h"

#include <cstddef>
#include <string>

namespace QuarnCADImport {

// Nesting of block insertions a drawing may have.
constexpr int kMaxBlockNesting = 32;

bool ParseDxf(const char* data, size_t size, CDrawing& drawing, std::string& error);

} // namespace QuarnCADImport
