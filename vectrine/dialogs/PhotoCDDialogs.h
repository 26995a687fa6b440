// The Photo CD filter's dialogs and image writer. Until the dialogs have
// their templates, a scripted answer can fill them in; without one the
// options dialog keeps its first values (Base, true colour) and the gallery
// has no overview to show.
#pragma once

#include <afx.h>

#include <functional>


// Resolution index and colour choice; return false to cancel.
using PhotoCDOptionsAnswer = std::function<bool(int& resolution, int& colours)>;
void SetPhotoCDOptionsAnswer(PhotoCDOptionsAnswer answer);
