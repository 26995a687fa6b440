// Photo CD discs through the Photo CD library: the disc's overview file, and
// a picture (or a rectangle of it) written as a bitmap file, which is how a
// picture of the disc comes into the program.
#pragma once

#include <afxstr.h>
#include <vnpcdlib.h>

class CLibraryLoader;

// The overview file of the first CD-ROM drive that holds one; the user is
// asked to insert the disc while a drive has none, and may give up on it.
bool FindPhotoCdOverview(CString& path);

// Writes the picture (or the rectangle of it, in the picture's pixels) as a
// bitmap file in the picture's format. 0, or: 2 when the file cannot be made,
// 5 when a write fails, 12 when memory runs out, or the library's own error.
// The library's orientation, format and progress are as they were after;
// nothing of a failed write is left behind.
int WritePhotoCdBitmap(CLibraryLoader& library, HPCD image, const RECT* rect, LPCTSTR path);
