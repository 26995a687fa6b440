// Reads the pictures of Windows Media files decoded to 32-bit RGB by the
// synchronous reader. Decoded frames are cached with their times; a request
// takes the cached frame that overlaps its frame time most, decoding on (or
// seeking one frame early) until the cache covers it.
#pragma once

#include "readers/wm/WMMiner.h"

#include <Kernel/Ptr.h>

#include <list>

namespace QuarnAV {

class CVideoFrame;
class CVideoRequestTarget;

class CWmvMiner : public CWMMiner
{
public:
    static constexpr LONGLONG Window = 5000000;

    CWmvMiner(CMineThread* owner, CBitmapAllocator* allocator) : CWMMiner(owner, allocator, Window) {}
    ~CWmvMiner() override;

    struct Cached {
        Kernel::CPtr<CVideoFrame> frame;
        LONGLONG time;
    };
    // The frame of the cache that covers most of [t0, t1); final: also the
    // first when all lie after t0, or the last when it starts before t1.
    static CVideoFrame* Pick(const std::list<Cached>& cache, LONGLONG t0, LONGLONG t1, bool final);

protected:
    void Serve(CMineRequest* request) override;

private:
    bool Fill(const CVideoRequestTarget& target, LONGLONG t0, LONGLONG t1);
    Kernel::CPtr<CVideoFrame> MakeFrame(const CVideoRequestTarget& target);

    LONGLONG m_frameDuration { 0 };
    std::list<Cached> m_cache;
    bool m_topDown { false };
};

} // namespace QuarnAV
