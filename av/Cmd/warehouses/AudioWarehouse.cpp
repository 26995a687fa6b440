/*
 * Takes the next item through the base class and casts its frame; the result reports the taking,
 * so true can come with a null frame.
 */
#include "AudioWarehouse.h"

#include "engine/frames/AudioFrame.h"

namespace QuarnAV {

bool CAudioWarehouse::GetFrame(Kernel::CPtr<CAudioFrame>& frame, CTRange* range)
{
    Kernel::CPtr<CMediaFrame> item;
    bool got = GetItem(item, range);
    frame = dynamic_cast<CAudioFrame*>(item.Get());
    return got;
}

bool CAudioWarehouse::GetFrame(Kernel::CPtr<CAudioFrame>& frame, CTRange* range, DWORD ms)
{
    Kernel::CPtr<CMediaFrame> item;
    bool got = GetItem(item, range, ms);
    frame = dynamic_cast<CAudioFrame*>(item.Get());
    return got;
}

} // namespace QuarnAV
