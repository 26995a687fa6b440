// A picture object of the older library: a bitmap or a metafile held by a
// handle, which the object owns. The kinds load from a global memory block
// through one virtual entry.
#pragma once

#include <afx.h>

class CGdiFile : public CObject
{
public:
    ~CGdiFile() override = default;

    // Whether the object holds a picture.
    virtual bool IsValid() const { return false; }
    // Takes the block when the picture loads from it.
    virtual bool LoadFromGlobal(HGLOBAL) { return false; }

protected:
    CGdiFile() = default;
};
