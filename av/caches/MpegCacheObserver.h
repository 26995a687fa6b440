// Told by the MPEG index cache, on its own thread and under its lock, that the
// map of index files was read anew.
#pragma once

namespace QuarnAV {

class CMpegCacheObserver
{
public:
    virtual void OnIndexChanged() = 0;

protected:
    ~CMpegCacheObserver() = default;
};

} // namespace QuarnAV
