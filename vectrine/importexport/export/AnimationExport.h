// The animation export: every frame of an animation's spread rendered at the
// options' resolution into a bitmap list and written by the animated-picture
// filter the options name, or as a video by the engine's user interface when
// they name the video type, then, when they ask for one, the web page of that
// one picture beside it.
#pragma once

#include <afx.h>

class CExportOptions;
class CVectrineDoc;

// True when the picture (and the page asked for) was written. Nothing is
// written for a drawing, an empty spread, or a filter that writes no
// animation; a cancelled video leaves the path as it was.
bool WriteAnimationExport(CVectrineDoc* pDoc, int spread, CExportOptions& options, const CString& path);
