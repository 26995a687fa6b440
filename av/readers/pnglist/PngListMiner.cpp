/*
 * Serves frames of an image list to video requests and describes such lists for the probing code.
 * A request passes through Serve, which reopens the list only when the path differs from the one
 * held, reads the wanted image into the held handle, brings it to the depth of the destination
 * bitmap and delivers a frame. m_path, m_list and m_image change together: a path is recorded only
 * after the list has passed the checks, and CloseList clears all three.
 */
#include "readers/pnglist/PngListMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/ReaderFrames.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/frames/VideoFrame.h"

#include <Common/FileName.h>

#include <algorithm>
#include <cstring>

namespace QuarnAV {

namespace {

CMiner* CreatePngListMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CPngListMiner(owner, allocator);
}

// The comma expression registers the creator while the program's static objects are initialised
// and yields true, so the constant exists only to run the call.
const bool pngListMinerRegistered =
    (CMinerFactory::Register(MINE_REQUEST_VIDEO, Miner_PngList, &CreatePngListMiner), true);

// One pixel of the source depth into the target depth: grey spreads to the three
// colours, a missing alpha is opaque, a dropped one is lost.
void ConvertPixel(const BYTE* in, LONG inBytes, BYTE* out, LONG outBytes)
{
    // Intermediate form in blue, green, red, alpha order, so each source depth needs one way in
    // and each target depth one way out.
    BYTE bgra[4];
    if (inBytes == 1) {
        bgra[0] = bgra[1] = bgra[2] = in[0];
        bgra[3] = 255;
    } else {
        std::memcpy(bgra, in, 3);
        bgra[3] = inBytes == 4 ? in[3] : 255;
    }
    // The weights add up to 1024, so the shift by 10 divides by their sum and 512 rounds. White
    // stays 255; pure green gives (255 * 601 + 512) >> 10 = 150.
    if (outBytes == 1)
        out[0] = BYTE((bgra[0] * 117 + bgra[1] * 601 + bgra[2] * 306 + 512) >> 10);
    else
        std::memcpy(out, bgra, size_t(outBytes));
}

// A new bitmap of the image at another depth.
bool ConvertDepth(const IMGBITMAPHANDLE& source, IMGBITMAPHANDLE& converted, LONG bitsPerPixel)
{
    if (ImgCreateBitmap(&converted, source.Width, source.Height, bitsPerPixel) != IMG_SUCCESS)
        return false;
    const LONG inBytes = source.BitsPerPixel / 8;
    const LONG outBytes = bitsPerPixel / 8;
    for (LONG y = 0; y < source.Height; ++y) {
        const BYTE* in = ImgGetRow(&source, y);
        BYTE* out = ImgGetRow(&converted, y);
        for (LONG x = 0; x < source.Width; ++x)
            ConvertPixel(in + x * inBytes, inBytes, out + x * outBytes, outBytes);
    }
    return true;
}

// Takes the pointer by reference to null it, so a second call does nothing. The pixels are
// released before the handle that describes them.
void FreeImage(IMGBITMAPHANDLE*& image)
{
    if (image) {
        ImgFreeBitmap(image);
        delete image;
        image = nullptr;
    }
}

} // namespace

CPngListMiner::CPngListMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMiner(owner, allocator) {}

// The wait belongs in this body: once it ends the members are destroyed and the Serve override no
// longer applies, so the base destructor would be too late.
CPngListMiner::~CPngListMiner()
{
    // The list and the held image belong to the thread's work: it ends first.
    StopAndWait();
    CloseList();
}

// Also used to undo a half-finished OpenList. An emptied path makes the next request for a named
// list open it again.
void CPngListMiner::CloseList()
{
    m_list.Close();
    m_path.Empty();
    FreeImage(m_image);
}

bool CPngListMiner::GetListFileFormat(LPCTSTR path, CVideoStreamInfo& info)
{
    CPngListFile list;
    if (!list.ReadOpen(path))
        return false;
    IMGBITMAPHANDLE first;
    ImgInitBitmapHandle(&first);
    if (!list.ImageCreateRead(0, &first))
        return false;
    FILETIME created {}, accessed {}, written {};
    // Lists whose first image has fewer than 16 bits a pixel are refused, as OpenList refuses them
    // too.
    const bool ok = first.BitsPerPixel >= 16 && QCFileName::GetFileTime(path, &created, &accessed, &written);
    if (ok) {
        info.SetMinerType(Miner_PngList);
        info.SetModifiedTime(written);
        info.SetInterlacingType(Interlace_Progressive);
        info.SetFrameRate(double(list.GetFrameRate()));
        // Capped before the cast, since a larger unsigned count would turn negative as a LONG.
        info.SetSampleCount(LONG(std::min<UINT>(list.GetImageCount(), 0x7FFFFFFF)));
        CDIBFormat format(CSize(320, 240));
        format.SetFrameSize(CSize(first.Width, first.Height));
        format.SetPixelFormat(Kernel::PixelFormat(3));
        format.SetPixelAspectRatio(1.0);
        info.SetDIBFormat(format);
    }
    ImgFreeBitmap(&first);
    return ok;
}

HRESULT CPngListMiner::OpenList(const CVideoRequestTarget& target)
{
    CloseList();
    if (!m_list.ReadOpen(target.GetPath()))
        return E_FAIL;
    m_image = new IMGBITMAPHANDLE;
    ImgInitBitmapHandle(m_image);
    if (!m_list.ImageCreateRead(0, m_image)) {
        CloseList();
        return OLE_E_ADVISENOTSUPPORTED;
    }
    // The description in the request was made from the file at an earlier time; if the file has
    // changed since, its size and rate cannot be relied on and the request fails.
    if (target.HasFileChanged()) {
        SetSourceFailed();
        CloseList();
        return OLE_E_NOTRUNNING;
    }
    const CVideoStreamInfo& info = target.GetStreamInfo();
    const CDIBFormat& format = info.GetDIBFormat();
    // The rate is compared exactly. That works because GetListFileFormat stores the same
    // conversion to double of the same list value.
    if (m_image->BitsPerPixel < 16 || m_image->Width != format.GetWidth() || m_image->Height != format.GetHeight()
        || double(m_list.GetFrameRate()) != info.GetFrameRate()) {
        CloseList();
        return OLE_E_ADVISENOTSUPPORTED;
    }
    // Recorded last, so that a failed open never leaves a path that Serve would take for an open
    // list.
    m_path = target.GetPath();
    return S_OK;
}

void CPngListMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    const CMineRequestTarget& any = request->GetTarget();
    if (any.GetType() != MINE_REQUEST_VIDEO || static_cast<const CVideoRequestTarget&>(any).GetStream() != 0)
        return Deliver(request, OLE_E_ADVISENOTSUPPORTED, nullptr, none);
    const auto& target = static_cast<const CVideoRequestTarget&>(any);
    if (target.GetPath() != m_path) {
        const HRESULT opened = OpenList(target);
        if (FAILED(opened))
            return Deliver(request, opened, nullptr, none);
    }
    // Unsigned, so that -1 (a request by time) is refused too.
    const UINT index = UINT(target.GetFrame());
    if (index >= m_list.GetImageCount())
        return Deliver(request, OLE_E_ADVISENOTSUPPORTED, nullptr, none);
    // Refills the handle made by OpenList, so its size and depth may now be those of another image
    // and are checked again below.
    if (!m_list.ImageRead(index, m_image))
        return Deliver(request, E_FAIL, nullptr, none);

    const CDIBFormat& format = target.GetStreamInfo().GetDIBFormat();
    const LONG width = format.GetWidth();
    const LONG height = format.GetHeight();
    // Every image of a list has the size of its first: one that does not is damage.
    if (m_image->Width != width || m_image->Height != height)
        return Deliver(request, E_FAIL, nullptr, none);
    CBitmapPtr bitmap;
    const CBitmapAllocator global;
    // Without an allocator of its own the miner uses a local default one.
    const CBitmapAllocator& maker = GetAllocator() ? *GetAllocator() : global;
    if (!maker.CreateBitmap(bitmap, width, height, format.GetPixelFormat(), false, OriginType_Any))
        return Deliver(request, E_FAIL, nullptr, none);

    const LONG bitsPerPixel = bitmap->GetBitsPerPixel();
    IMGBITMAPHANDLE converted;
    ImgInitBitmapHandle(&converted);
    const IMGBITMAPHANDLE* source = m_image;
    // Depth may vary from image to image and from the bitmap's; only a difference costs a second
    // copy.
    if (m_image->BitsPerPixel != bitsPerPixel) {
        if (!ConvertDepth(*m_image, converted, bitsPerPixel))
            return Deliver(request, E_FAIL, nullptr, none);
        source = &converted;
    }
    // Counts pixel bytes alone. Rows are copied singly because source and destination may pad
    // their rows differently.
    const size_t rowBytes = size_t(width) * size_t(bitsPerPixel / 8);
    for (LONG y = 0; y < height; ++y)
        std::memcpy(bitmap->GetBits(CPoint(0, y)), ImgGetRow(source, y), rowBytes);
    ImgFreeBitmap(&converted);

    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(target.GetStreamInfo().GetInterlacingType()));
    Deliver(request, S_OK, frame.Get(), none);
}

} // namespace QuarnAV
