/*
 * Narrows the base warehouse's next item to a CDXMediaFrame; a failed cast gives a null frame but
 * does not change the result or put the item back.
 */
#include "DXWarehouse.h"

#include "engine/dshow/DXMediaFrame.h"

namespace QuarnAV {

bool CDXWarehouse::GetFrame(Kernel::CPtr<CDXMediaFrame>& frame, CTRange* range)
{
    Kernel::CPtr<CMediaFrame> item;
    bool got = GetItem(item, range);
    frame = dynamic_cast<CDXMediaFrame*>(item.Get());
    return got;
}

bool CDXWarehouse::GetFrame(Kernel::CPtr<CDXMediaFrame>& frame, CTRange* range, DWORD ms)
{
    Kernel::CPtr<CMediaFrame> item;
    bool got = GetItem(item, range, ms);
    frame = dynamic_cast<CDXMediaFrame*>(item.Get());
    return got;
}

} // namespace QuarnAV
