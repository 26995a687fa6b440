// The warehouse of CDXMediaFrame items, with a capacity of 2.
#pragma once

#include "Warehouse.h"

namespace QuarnAV {

class CDXMediaFrame;

class CDXWarehouse : public CWarehouse
{
public:
    CDXWarehouse() : CWarehouse(2) {}

    // An item of another frame class is consumed and handed out as null.
    bool GetFrame(Kernel::CPtr<CDXMediaFrame>& frame, CTRange* range);
    bool GetFrame(Kernel::CPtr<CDXMediaFrame>& frame, CTRange* range, DWORD ms);
};

} // namespace QuarnAV
