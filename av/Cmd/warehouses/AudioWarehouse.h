// The warehouse of CAudioFrame items, with a capacity of 2.
#pragma once

#include "Warehouse.h"

namespace QuarnAV {

class CAudioFrame;

class CAudioWarehouse : public CWarehouse
{
public:
    CAudioWarehouse() : CWarehouse(2) {}

    // An item of another frame class is consumed and handed out as null.
    bool GetFrame(Kernel::CPtr<CAudioFrame>& frame, CTRange* range);
    bool GetFrame(Kernel::CPtr<CAudioFrame>& frame, CTRange* range, DWORD ms);
};

} // namespace QuarnAV
