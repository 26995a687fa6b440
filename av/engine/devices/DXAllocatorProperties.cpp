#include "engine/devices/DXAllocatorProperties.h"

#include <limits>

namespace QuarnAV::DX {

CDXAllocatorProperties::CDXAllocatorProperties(const WAVEFORMATEX& format, int milliseconds)
{
    NonVirtualInit();
    cbAlign = -1;
    cbPrefix = -1;
    // MulDiv takes ints: a rate beyond them is no format a capture pin has.
    if (format.nAvgBytesPerSec > DWORD(std::numeric_limits<int>::max()))
        return;
    const int bytes = MulDiv(milliseconds, int(format.nAvgBytesPerSec), 1000);
    if (bytes <= 0)
        return;
    // Whole sample frames only; a zero block alignment is taken as one byte.
    const long long block = format.nBlockAlign ? format.nBlockAlign : 1;
    const long long size = (bytes + block - 1) / block * block;
    const long long count = 4 * ((format.nAvgBytesPerSec + size - 1) / size);
    if (size > std::numeric_limits<LONG>::max() || count > std::numeric_limits<LONG>::max())
        return;
    cbBuffer = LONG(size);
    cBuffers = LONG(count);
}

} // namespace QuarnAV::DX
