// Reads still images (PNG, JPEG, TIFF, GIF, BMP, JPEG 2000) and the frames of
// animated GIFs through the imaging toolkit, as engine video frames. One reader
// serves every still-image request of the mine: each request opens, decodes and
// closes its file, so nothing is held between requests.
#pragma once

#include "readers/Miner.h"

namespace QuarnAV {

class CVideoStreamInfo;

class CImageMiner : public CMiner
{
public:
    CImageMiner(CMineThread* owner, CBitmapAllocator* allocator);
    ~CImageMiner() override { StopAndWait(); }

    // Any video request of a still-image description while not retired.
    bool CanServe(const CMineRequest& request) const override;

    // Fills the description of a still image the toolkit reads (a single page; an
    // animated GIF becomes a sequence at its delay); false otherwise.
    static bool GetImageFileFormat(LPCTSTR path, CVideoStreamInfo& info);

protected:
    void Serve(CMineRequest* request) override;
};

} // namespace QuarnAV
