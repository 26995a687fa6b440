// CSharedFills: the table of fills many objects share by reference: one
// copy of each plain solid colour (an RGB value with no name, tint or
// shade), which is what nearly every filled shape of a large drawing holds.
// A copy in the table never changes (CFill::IsSharedValue); its holders take
// their own copy to change it (CSharedAttribute). The table keeps a reference
// to each of its copies and lets go of those no object holds any more when
// it has grown to twice what was in use at the last such sweep. Safe to use
// from any thread.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>

#include <cstddef>

class CSharedFills
{
public:
    // The table's copy of a fill equal to the given one, with a reference
    // taken for the caller; null for a fill the table does not share.
    static QuarnGDI::CFillSolid* Share(const QuarnGDI::CFill& fill);
    static bool Holds(const QuarnGDI::CFill* pFill);
    static void AddRef(const QuarnGDI::CFill* pFill);
    static void Release(const QuarnGDI::CFill* pFill);
    // The copies the table holds, in use or not yet swept.
    static size_t GetCount();
    // Lets go of every copy no one else holds.
    static void Sweep();
};
