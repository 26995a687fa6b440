// Loads a string resource into one shared string and returns its characters;
// the next call overwrites them, so callers copy what they keep.
#pragma once

#include <afx.h>

LPCTSTR LoadStringStatic(UINT nID);
