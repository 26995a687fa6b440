// Text of the oldest pictures put into an artistic text object's story:
// one run of characters under one set of older character attributes,
// converted as older rich text is.
#pragma once

#include <afx.h>

class CArtTextDo;

// Sizes as the picture gives them, in document units: the size (the font's
// cell), an absolute leading and the extra spacing; a proportional leading
// is a factor of the size. Style bits as the older attributes keep them.
// Answers the ascent of the first line in document units, by which the
// older text hung from its origin. A text object without a story keeps
// nothing and answers 0.
double ApplyLegacyText(CArtTextDo& object, const CString& text, const CString& face, int charSet, double size,
                       DWORD style, int align, bool absoluteLeading, double leading, double extraSpacing);
