// A picture whose pixels are a bitmap of the imaging toolkit: the graphic
// file's behaviour, plus the toolkit handle and giving it away.
#pragma once

#include "model/pictures/GdiFile.h"

#include <vnimaging.h>

class CLtBitmapFile : public CGdiFile
{
    DECLARE_DYNAMIC(CLtBitmapFile)
public:
    CLtBitmapFile() = default;

    // The toolkit handle of the pixels; null when there are none.
    virtual const IMGBITMAPHANDLE* GetBitmapHandle() const { return nullptr; }
    // Gives the pixels to the caller's handle, which then owns them; an
    // empty (zeroed) handle when there are none.
    virtual void DetachBitmapHandle(IMGBITMAPHANDLE& handle) { ImgInitBitmapHandle(&handle); }
};
