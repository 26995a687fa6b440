/*
 * Answers video requests for DV frames stored in AVI files. Serve keeps the file open from one
 * request to the next, makes a bitmap of the requested format, and checks the stored frame's size
 * before reading it. It then either reads the DV data straight into the bitmap or reads it into a
 * reused buffer and has the codec library decode it. Each failure is delivered as an error without
 * a frame, so every request gets exactly one answer.
 */
#include "readers/dv/DVMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/ReaderFrames.h"
#include "readers/dv/DVUtils.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/frames/VideoFrame.h"

namespace QuarnAV {

namespace {

CMiner* CreateDVMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CDVMiner(owner, allocator);
}

// Registration happens as a side effect of initialising this constant; the comma expression makes
// its value true.
const bool dvMinerRegistered = (CMinerFactory::Register(MINE_REQUEST_VIDEO, Miner_DV, &CreateDVMiner), true);

constexpr DWORD FourCCBGRA = 0x41524742;

using DecodeEntry = int (*)(const BYTE* frame, DWORD frameBytes, BYTE* pixels, LONG rowBytes, LONG width, LONG height,
                            DWORD flags, DWORD fourcc, void* reserved, DWORD reserved2);

// The codec library stays loaded for the process once a reader has asked for it.
DecodeEntry CodecEntry()
{
    // A function-local static is initialised once, even with several reader threads. A failed load
    // is remembered too: the null entry stays for the life of the process and is not tried again.
    static const DecodeEntry entry = [] {
        HMODULE codec = LoadLibrary(_T("MCDVD_32.dll"));
        return codec ? reinterpret_cast<DecodeEntry>(GetProcAddress(codec, MAKEINTRESOURCEA(2))) : nullptr;
    }();
    return entry;
}

bool IsDVFrameSize(DWORD size)
{
    return size == DVUtils::FrameBytes50Hz || size == DVUtils::FrameBytes60Hz;
}

} // namespace

void CDVMiner::OnExit()
{
    // The file is closed before the base class finishes its own exit work.
    m_file.Close();
    CMiner::OnExit();
}

void CDVMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    if (request->GetTarget().GetType() != MINE_REQUEST_VIDEO)
        return Deliver(request, E_FAIL, nullptr, none);
    const auto& target = static_cast<const CVideoRequestTarget&>(request->GetTarget());
    // The path is set again only after a successful open and an unchanged file. A failure on the
    // way leaves it empty, so the next request opens the file anew instead of using a closed one.
    if (m_currentPath.IsEmpty() || target.GetPath() != m_currentPath) {
        m_file.Close();
        m_currentPath.Empty();
        if (!m_file.Open(target.GetPath()))
            return Deliver(request, E_FAIL, nullptr, none);
        if (target.HasFileChanged()) {
            m_file.Close();
            SetSourceFailed();
            return Deliver(request, OLE_E_NOTRUNNING, nullptr, none);
        }
        m_currentPath = target.GetPath();
    }

    const CDIBFormat& format = target.GetStreamInfo().GetDIBFormat();
    const LONG width = format.GetWidth();
    const LONG height = format.GetHeight();
    const PixelFormat pixelFormat = format.GetPixelFormat();
    const CBitmapAllocator global;
    // The reader's own allocator is preferred; the local one stands in when none was given.
    const CBitmapAllocator& maker = GetAllocator() ? *GetAllocator() : global;
    CBitmapPtr bitmap;
    if (width <= 0 || height <= 0
        || !maker.CreateForcedBitmap(bitmap, width, height, pixelFormat, false, OriginType(-1)))
        return Deliver(request, E_FAIL, nullptr, none);
    DWORD size = 0;
    // Nothing is read until the stored size is known to be one of the two DV frame sizes. An empty
    // or cut-off frame is refused here.
    if (!m_file.GetFrameSize(target.GetStream(), target.GetFrame(), size) || !IsDVFrameSize(size))
        return Deliver(request, E_FAIL, nullptr, none);

    // The bitmap's block takes the compressed frame as it is, so this path needs neither the frame
    // buffer nor the codec.
    if (pixelFormat == Kernel::PixelFormat_DVFrame) {
        CMemBlock* block = bitmap->GetPixelBlock();
        if (!block || !m_file.ReadFrame(target.GetStream(), target.GetFrame(), block->GetData(), block->GetSize()))
            return Deliver(request, E_FAIL, nullptr, none);
    } else {
        // The buffer grows but does not shrink: after a 144000-byte frame, a 120000-byte one
        // reuses it, and size tells how much of it counts. Clearing first means that the old bytes
        // are not copied into the larger allocation.
        if (m_frame.size() < size) {
            m_frame.clear();
            m_frame.shrink_to_fit();
            m_frame.resize(size);
        }
        if (!m_file.ReadFrame(target.GetStream(), target.GetFrame(), m_frame.data(), size))
            return Deliver(request, E_FAIL, nullptr, none);
        // The codec writes 32-bit pixels: a bitmap of another depth, or smaller
        // than the size asked for, cannot take them.
        const DecodeEntry decode = CodecEntry();
        if (!decode || bitmap->GetBitsPerPixel() != 32 || bitmap->Width() < width || bitmap->Height() < height)
            return Deliver(request, E_FAIL, nullptr, none);
        // Only this frame's bytes: a frame flagged for the larger system fails
        // instead of being read on into an earlier frame. A frame the codec
        // refuses would leave the bitmap as it was allocated.
        if (decode(m_frame.data(), size, bitmap->GetBits(CPoint(0, 0)), bitmap->GetRowByteInc(), width, height, 0,
                   FourCCBGRA, nullptr, 0) < 0)
            return Deliver(request, E_FAIL, nullptr, none);
    }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(target.GetStreamInfo().GetInterlacingType()));
    Deliver(request, S_OK, frame.Get(), none);
}

} // namespace QuarnAV
