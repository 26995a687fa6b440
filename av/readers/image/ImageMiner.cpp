/*
 * Describes still images and decodes them into engine bitmaps, and answers video requests with the
 * resulting frames. The factory creates the miner through the function registered at start-up;
 * CanServe then accepts requests by the miner type that GetImageFileFormat wrote into the
 * description. Serve allocates a bitmap of the described size and format, has DecodePicture fill
 * it and wraps it in a frame. The pixel format ties the two ends together: the description picks 3
 * for pictures with alpha and 4 for opaque ones, and decoding reads it back to decide what the
 * fourth byte becomes.
 */
#include "readers/image/ImageMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/ReaderFrames.h"
#include "readers/image/ImagingCalls.h"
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

CMiner* CreateImageMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CImageMiner(owner, allocator);
}

// The comma expression exists for its side effect: initialising this constant runs the
// registration before any request needs the factory.
const bool imageMinerRegistered = (CMinerFactory::Register(MINE_REQUEST_VIDEO, Miner_Image, &CreateImageMiner), true);

bool IsSupportedFormat(int format)
{
    // Both ranges include their ends: 31 and 50 pass, while 0, 32 to 49 and 146 upwards are
    // refused.
    return (format >= 1 && format <= 31) || (format >= 50 && format <= 145);
}

bool IsPaletteFormat(int format)
{
    return format == IMG_FILE_GIF || format == IMG_FILE_PNG;
}

bool HasFileAlpha(const IMGFILEINFO& info)
{
    // Both conditions count: a file flagged for alpha at another depth than 32 is treated as
    // having none.
    return info.BitsPerPixel == 32 && (info.Flags & IMG_INFO_ALPHA) != 0;
}

// A toolkit bitmap freed on every way out.
struct LoadedBitmap {
    IMGBITMAPHANDLE handle {};
    // Set only once the handle owns something, so a load that failed is not freed.
    bool held { false };
    ~LoadedBitmap()
    {
        if (held)
            ImagingCalls::Free(handle);
    }
};

// Alpha of 32-bit output rows with alpha: keyed on the transparent colour of a
// palette picture, kept when the file has its own, else opaque; without alpha,
// opaque.
void SetAlpha(CBitmap& bitmap, LONG width, LONG height, const IMGFILEINFO& info, const IMGBITMAPHANDLE& loaded,
              bool withAlpha)
{
    // Stays 0 when there is no transparent colour; it is then never compared, because keyed is
    // false.
    COLORREF key = 0;
    const bool keyed = withAlpha && IsPaletteFormat(info.Format) && ImagingCalls::TransparentColour(loaded, key);
    // The file's own alpha is already in the rows, so they are left untouched. A keyed palette
    // picture does not get here even if it has alpha as well.
    if (!keyed && withAlpha && HasFileAlpha(info))
        return;
    // A COLORREF holds red in its lowest byte, while the rows run blue, green, red. A key of
    // 0x0000FF gives red 255, green 0 and blue 0, so a pixel stored as 0, 0, 255 becomes
    // transparent.
    const BYTE red = GetRValue(key), green = GetGValue(key), blue = GetBValue(key);
    const LONG rowBytes = bitmap.GetBytesPerScanline();
    BYTE* row = bitmap.GetBits();
    for (LONG y = 0; y < height; ++y, row += rowBytes) {
        BYTE* pixel = row;
        for (LONG x = 0; x < width; ++x, pixel += 4) {
            if (keyed)
                pixel[3] = pixel[0] == blue && pixel[1] == green && pixel[2] == red ? 0 : 255;
            else
                pixel[3] = 255;
        }
    }
}

} // namespace

CImageMiner::CImageMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMiner(owner, allocator) {}

bool CImageMiner::CanServe(const CMineRequest& request) const
{
    const CMineRequestTarget& target = request.GetTarget();
    // The type is tested before the cast: only a video target may be read as a
    // CVideoRequestTarget.
    return !IsRetired() && target.GetType() == MINE_REQUEST_VIDEO
        && static_cast<const CVideoRequestTarget&>(target).GetStreamInfo().GetMinerType() == Miner_Image;
}

bool CImageMiner::GetImageFileFormat(LPCTSTR path, CVideoStreamInfo& info)
{
    IMGFILEINFO file;
    // Files that report several pages up front end here, so a page count above 1 further down can
    // only come from the Load call, which writes to the same record.
    if (!ImagingCalls::FileInfo(path, file) || !IsSupportedFormat(file.Format) || file.PageCount > 1)
        return false;
    double frameRate = 0.0;
    LONG sampleCount = 1;
    bool transparent = false;
    if (IsPaletteFormat(file.Format) && file.BitsPerPixel <= 8) {
        // An animation tells its frames and their delay only once read.
        LoadedBitmap loaded;
        if (!ImagingCalls::Load(path, loaded.handle, 32, IMG_ORDER_BGR, nullptr, &file))
            return false;
        loaded.held = true;
        if (file.PageCount > 1 && loaded.handle.Delay > 0) {
            sampleCount = LONG(std::min<UINT>(file.PageCount, 0x7FFFFFFF));
            // A delay of 4 gives 100 / 4 = 25 frames a second. A delay of 0 never reaches the
            // division: such a file stays a single picture at rate 0.
            frameRate = 100.0 / double(loaded.handle.Delay);  // the delay counts hundredths
        }
        // Taken from the loaded handle, which is freed at the end of this block, so the flag has
        // to be copied out here.
        transparent = loaded.handle.Flags.Transparency != 0;
    }
    FILETIME created {}, accessed {}, written {};
    if (!QCFileName::GetFileTime(path, &created, &accessed, &written))
        return false;
    info.SetFrameRate(frameRate);
    info.SetSampleCount(sampleCount);
    info.SetMinerType(Miner_Image);
    info.SetModifiedTime(written);
    info.SetInterlacingType(Interlace_Progressive);
    CDIBFormat format(CSize(320, 240));
    format.SetPixelAspectRatio(1.0);
    format.SetFrameSize(CSize(file.Width, file.Height));
    format.SetPixelFormat(Kernel::PixelFormat(HasFileAlpha(file) || transparent ? 3 : 4));
    info.SetDIBFormat(format);
    return true;
}

HRESULT CImageMiner::DecodePicture(LPCTSTR path, LONG page, CBitmap& bitmap)
{
    const LONG width = bitmap.Width();
    const LONG height = bitmap.Height();
    IMGFILEINFO file;
    // The bitmap is checked before the file is opened, and the record filled here supplies the
    // depth that chooses between the two ways of decoding below.
    if (width <= 0 || height <= 0 || !bitmap.GetBits() || !ImagingCalls::FileInfo(path, file)
        || !IsSupportedFormat(file.Format))
        return E_FAIL;
    IMGLOADOPTIONS options;
    if (!ImagingCalls::DefaultLoadOptions(options))
        return E_FAIL;
    options.PageNumber = page;

    const LONG bitsPerPixel = bitmap.GetBitsPerPixel();
    const LONG rowBytes = bitmap.GetBytesPerScanline();
    BYTE* pixels = bitmap.GetBits();
    LoadedBitmap loaded;
    // At differing depths the toolkit converts into a bitmap of its own and the rows are copied
    // out. An 8-bit GIF for a 32-bit frame goes this way; a 24-bit file for a 24-bit bitmap takes
    // the direct one.
    if (bitsPerPixel != file.BitsPerPixel) {
        if (!ImagingCalls::Load(path, loaded.handle, bitsPerPixel, IMG_ORDER_BGR, &options, &file))
            return E_FAIL;
        loaded.held = true;
        for (LONG y = 0; y < height; ++y) {
            // The offset is computed in size_t, so a large picture does not overflow a 32-bit
            // product. Asking for a row the picture lacks fails the whole decode.
            if (ImagingCalls::GetRow(loaded.handle, pixels + size_t(y) * size_t(rowBytes), y, UINT(rowBytes)) < 1)
                return E_FAIL;
        }
    } else {
        // Decoded straight into the frame's memory.
        if (!ImagingCalls::InitBitmap(loaded.handle, width, height, bitsPerPixel))
            return E_FAIL;
        // Set before the memory is attached, so a failure in either of the next two calls still
        // releases the handle; the pixels remain the bitmap's.
        loaded.held = true;
        if (!ImagingCalls::AttachMemory(loaded.handle, pixels, rowBytes)
            || !ImagingCalls::LoadInto(path, loaded.handle, IMG_ORDER_BGR, &options, &file))
            return E_FAIL;
    }
    // Alpha belongs to 32-bit output only: a 24-bit bitmap has no fourth byte. A
    // frame asked for without alpha is opaque, whatever a page of the file keys
    // out (an animation's later frames may have a transparent colour its first
    // lacks).
    if (bitsPerPixel == 32)
        SetAlpha(bitmap, width, height, file, loaded.handle, bitmap.GetPixelFormat() == Kernel::PixelFormat(3));
    // Rows are stored in the order the toolkit delivered them; only this flag tells later users
    // which way up they are.
    bitmap.SetTopDown(loaded.handle.ViewPerspective == IMG_TOP_LEFT);
    return S_OK;
}

void CImageMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    if (request->GetTarget().GetType() != MINE_REQUEST_VIDEO)
        return Deliver(request, OLE_E_ADVISENOTSUPPORTED, nullptr, none);
    const auto& target = static_cast<const CVideoRequestTarget&>(request->GetTarget());
    const CVideoStreamInfo& description = target.GetStreamInfo();
    const LONG width = description.GetDIBFormat().GetWidth();
    const LONG height = description.GetDIBFormat().GetHeight();

    IMGFILEINFO file;
    if (!ImagingCalls::FileInfo(target.GetPath(), file) || !IsSupportedFormat(file.Format))
        return Deliver(request, E_FAIL, nullptr, none);
    // A request of another size than the file's would leave bytes undecoded: they
    // are cleared rather than handed on as whatever the memory held.
    const bool sameSize = file.Width == width && file.Height == height;
    CBitmapPtr bitmap;
    // Declared before the reference below, which may bind to it and is used only while both live.
    const CBitmapAllocator global;
    const CBitmapAllocator& maker = GetAllocator() ? *GetAllocator() : global;
    if (width <= 0 || height <= 0
        || !maker.CreateBitmap(bitmap, width, height, description.GetDIBFormat().GetPixelFormat(), !sameSize,
                               OriginType_Any))
        return Deliver(request, E_FAIL, nullptr, none);
    if (FAILED(DecodePicture(target.GetPath(), target.GetFrame(), *bitmap)))
        return Deliver(request, E_FAIL, nullptr, none);
    // Asked after decoding, so a file replaced while it was being read is also reported as changed
    // and its pixels are dropped.
    if (target.HasFileChanged())
        return Deliver(request, OLE_E_NOTRUNNING, nullptr, none);

    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    // Raised before the frame is handed over and lowered only after Deliver returns, so the two
    // calls must stay paired around it.
    frame->IncrementContextCount();
    frame->SetBitmap(bitmap.Get());
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(description.GetInterlacingType()));
    Deliver(request, S_OK, frame.Get(), none);
    frame->DecrementContextCount();
}

} // namespace QuarnAV
