/*
 * Copies a range of story glyphs into a string, one character at a time.
 */
#include "model/objects/text/VisitorBuildString.h"

#include <Story/Story.h>

CString VisitorBuildString(const Story::CStory& story, int first, int last, int maxLength)
{
    CString s;
    for (int g = first < 0 ? 0 : first; g < last; ++g) {
        if (maxLength >= 0 && s.GetLength() >= maxLength)
            break;
        const wchar_t c = story.GetChar(g);
        if (c == 0)
            break;
        if (c == L'\r')
            s += L"\r\n";
        else
            s += c;
    }
    // A paragraph end adds two characters: with maxLength 5, a length of 4 becomes 6.
    if (maxLength >= 0 && s.GetLength() > maxLength)
        s = s.Left(maxLength);
    return s;
}
