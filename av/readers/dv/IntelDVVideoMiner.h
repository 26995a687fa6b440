// Reads DV pictures of AVI files decoded by the engine's own decoder, as
// 24-bit top-down frames.
#pragma once

#include "readers/dv/IntelDVMiner.h"

namespace QuarnAV {

class CIntelDVVideoMiner : public CIntelDVMiner
{
public:
    CIntelDVVideoMiner(CMineThread* owner, CBitmapAllocator* allocator) : CIntelDVMiner(owner, allocator) {}
    ~CIntelDVVideoMiner() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override;
};

} // namespace QuarnAV
