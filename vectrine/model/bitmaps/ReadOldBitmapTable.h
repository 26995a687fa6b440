// The older form of a list of pictures (the older bitmap table, entries of
// key and picture): each entry becomes a shared bitmap of that key in the
// bitmap table, unless the table has one of that key already.
#pragma once

#include <afx.h>

void ReadOldBitmapTable(CArchive& ar);
