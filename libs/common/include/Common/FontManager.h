// The fonts the program offers: the point sizes of the size lists (in
// tenths of a point), the same on every machine.
#pragma once

#include <afx.h>

class QCFontManager
{
public:
    static QCFontManager& Instance();

    int GetNumPtSizes() const;
    // Tenths of a point; 0 outside the list.
    int GetPtSize(int index) const;
};
