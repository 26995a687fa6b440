// The warehouse of CVideoFrame items, with a capacity of 5.
#pragma once

#include "Warehouse.h"

namespace QuarnAV {

class CVideoFrame;

class CVideoWarehouse : public CWarehouse
{
public:
    CVideoWarehouse() : CWarehouse(5) {}

    // An item of another frame class is consumed and handed out as null.
    bool GetFrame(Kernel::CPtr<CVideoFrame>& frame, CTRange* range);
    bool GetFrame(Kernel::CPtr<CVideoFrame>& frame, CTRange* range, DWORD ms);
};

} // namespace QuarnAV
