// What the engine says when a caller reaches a feature it does not have: the
// message names the source and line, goes to the engine's message sink, and
// the caller goes on.
#pragma once

#include <windows.h>

namespace QuarnAV {

// Text 7000 of the engine's resources ("%s(%d) : QUARNAV feature not
// implemented!") with the source name and line, shown as an error.
void ReportNotImplemented(LPCTSTR sourceName, int line);

} // namespace QuarnAV
