/*
 * Turns a video request into a decoded DV picture. Serve opens the target's file, reads the
 * compressed frame into the inherited buffer, decodes it into a new bitmap and delivers that
 * bitmap wrapped in a video frame. Each way out of Serve delivers exactly one result, with a null
 * frame on failure. The miner factory makes these objects through a function registered when the
 * program's static objects are set up.
 */
#include "readers/dv/IntelDVVideoMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/ReaderFrames.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/frames/VideoFrame.h"

#include <new>

namespace QuarnAV {

namespace {

CMiner* CreateIntelDVVideoMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CIntelDVVideoMiner(owner, allocator);
}

// The comma expression runs Register for its side effect and yields true; the constant exists only
// to make that call happen during static initialization.
const bool intelDVMinerRegistered =
    (CMinerFactory::Register(MINE_REQUEST_VIDEO, Miner_IntelDV, &CreateIntelDVVideoMiner), true);

} // namespace

void CIntelDVVideoMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    // The type is checked before the static_cast below, which checks nothing itself.
    if (request->GetTarget().GetType() != MINE_REQUEST_VIDEO)
        return Deliver(request, E_FAIL, nullptr, none);
    const auto& target = static_cast<const CVideoRequestTarget&>(request->GetTarget());
    const HRESULT opened = OpenTarget(target);
    if (FAILED(opened))
        return Deliver(request, opened, nullptr, none);
    DWORD size = 0;
    if (!ReadFrame(target.GetStream(), target.GetFrame(), size))
        return Deliver(request, E_FAIL, nullptr, none);
    // Made on the first frame that could be read and kept for later requests. The nothrow form
    // turns a failed allocation into a delivered E_FAIL.
    if (!m_decoder) {
        m_decoder.reset(new (std::nothrow) CDVSoftwareDecoder);
        if (!m_decoder)
            return Deliver(request, E_FAIL, nullptr, none);
    }
    const LONG width = target.GetStreamInfo().GetDIBFormat().GetWidth();
    const LONG height = target.GetStreamInfo().GetDIBFormat().GetHeight();
    // Stands in when the miner was given no allocator; it lives to the end of Serve because maker
    // may refer to it.
    const CBitmapAllocator global;
    const CBitmapAllocator& maker = GetAllocator() ? *GetAllocator() : global;
    CBitmapPtr bitmap;
    if (width <= 0 || height <= 0
        || !maker.CreateForcedBitmap(bitmap, width, height, Kernel::PixelFormat(1), false, OriginType_TopDown))
        return Deliver(request, E_FAIL, nullptr, none);
    // Passes the size of this frame, since the buffer may still have the length of a larger
    // earlier one.
    if (!m_decoder->DecodeFrame(m_frame.data(), size, *bitmap))
        return Deliver(request, E_FAIL, nullptr, none);
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(target.GetStreamInfo().GetInterlacingType()));
    Deliver(request, S_OK, frame.Get(), none);
}

} // namespace QuarnAV
