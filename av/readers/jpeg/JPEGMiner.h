// Reads JPEG files as 32-bit frames. Each file is offered in four sizes (its own, a
// half, a quarter and an eighth) and a request is decoded at the reduction that fits
// it, so small frames cost little. One reader serves every JPEG request.
#pragma once

#include "readers/Miner.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {

class CMediaFileStreamsInfo;

class CJPEGMiner : public CMiner
{
public:
    CJPEGMiner(CMineThread* owner, CBitmapAllocator* allocator);
    // No owner and no bitmap allocator: for describing files only.
    CJPEGMiner();
    // The thread may be in Serve: it ends before this part of the object goes.
    ~CJPEGMiner() override { StopAndWait(); }

    // Any video request of a JPEG description while not retired.
    bool CanServe(const CMineRequest& request) const override;

    // The description of a JPEG file, or null when it cannot be read.
    virtual void GetFileFormat(LPCTSTR path, Kernel::CPtr<CMediaFileStreamsInfo>& info);

protected:
    void Serve(CMineRequest* request) override;
};

} // namespace QuarnAV
