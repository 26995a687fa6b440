/*
 * Hands out the base warehouse's items as video frames; callers must test the frame as well as the
 * result, since true only means an item was taken.
 */
#include "VideoWarehouse.h"

#include "engine/frames/VideoFrame.h"

namespace QuarnAV {

bool CVideoWarehouse::GetFrame(Kernel::CPtr<CVideoFrame>& frame, CTRange* range)
{
    Kernel::CPtr<CMediaFrame> item;
    bool got = GetItem(item, range);
    frame = dynamic_cast<CVideoFrame*>(item.Get());
    return got;
}

bool CVideoWarehouse::GetFrame(Kernel::CPtr<CVideoFrame>& frame, CTRange* range, DWORD ms)
{
    Kernel::CPtr<CMediaFrame> item;
    bool got = GetItem(item, range, ms);
    frame = dynamic_cast<CVideoFrame*>(item.Get());
    return got;
}

} // namespace QuarnAV
