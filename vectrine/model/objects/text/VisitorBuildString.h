// The characters between two glyphs of a story as a string, paragraph ends
// as line ends, stopping at the end or when the string reaches a length
// (-1: no limit). The text commands name their steps with it.
#pragma once

#include <afxstr.h>

namespace Story {
class CStory;
}

CString VisitorBuildString(const Story::CStory& story, int first, int last, int maxLength = -1);
