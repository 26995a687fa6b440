// Reads still images (PNG, JPEG, TIFF, GIF, BMP, JPEG 2000) and the frames of
// animated GIFs through the imaging toolkit, as engine video frames. One reader
// serves every still-image request of the mine: each request opens, decodes and
// closes its file, so nothing is held between requests.
#pragma once

#include "readers/Miner.h"

namespace QuarnAV {

class CBitmap;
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
    // Decodes a page (below 0 the first) into a bitmap that has pixels, at its size
    // and depth: what fits of the picture; 32-bit rows get their alpha. E_FAIL when
    // the file cannot be read or a row of the bitmap lies beyond a picture of
    // another depth.
    static HRESULT DecodePicture(LPCTSTR path, LONG page, CBitmap& bitmap);

protected:
    void Serve(CMineRequest* request) override;
};

} // namespace QuarnAV
