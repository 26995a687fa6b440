// Text of the oldest pictures put into an artistic text object's story:
// one run of characters under one set of character and paragraph values.
#pragma once

#include <afx.h>

class CArtTextDo;

// Sets the text and its values (size in document units, leading absolute
// in document units or a factor of the line, extra spacing in document
// units); answers the ascent of the first line, by which the older text hung
// from its origin. A text object without a story keeps nothing and answers 0.
double ApplyLegacyText(CArtTextDo& object, const CString& text, const CString& face, int charSet, double size,
                       bool bold, bool italic, int align, bool absoluteLeading, double leading, double extraSpacing);
