/*
 * Offers a JPEG file at four scales and decodes a request at the scale its width implies.
 * GetFileFormat asks the decoder for the size at each denominator and lists one format for each.
 * Serve gets only a width and height back, so it reads the natural size again, derives the
 * denominator from the two widths and decodes from the start of the file. Failures are delivered
 * under different codes for a wrong request type, a changed file, a file that does not open and
 * one that does not decode.
 */
#include "readers/jpeg/JPEGMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/ReaderFrames.h"
#include "readers/jpeg/JPEGDecoder.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/formats/VideoStreamInfoArray.h"
#include "engine/frames/VideoFrame.h"

#include <Common/FileName.h>

#include <afxfile.h>

namespace QuarnAV {

namespace {

constexpr UINT JPEGDenominators[] = { 1, 2, 4, 8 };

bool OpenJPEGForReading(CFile& file, LPCTSTR path)
{
    // Other programs may go on reading and writing the file meanwhile. Open reports failure by its
    // result, and the CFile closes the file when it goes out of scope.
    return file.Open(path, CFile::modeRead | CFile::shareDenyNone) != FALSE;
}

CMiner* CreateJPEGMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CJPEGMiner(owner, allocator);
}

const bool jpegMinerRegistered = (CMinerFactory::Register(MINE_REQUEST_VIDEO, Miner_Jpeg, &CreateJPEGMiner), true);

} // namespace

CJPEGMiner::CJPEGMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMiner(owner, allocator) {}

CJPEGMiner::CJPEGMiner() : CMiner(nullptr, nullptr) {}

bool CJPEGMiner::CanServe(const CMineRequest& request) const
{
    const CMineRequestTarget& target = request.GetTarget();
    return !IsRetired() && target.GetType() == MINE_REQUEST_VIDEO
        && static_cast<const CVideoRequestTarget&>(target).GetStreamInfo().GetMinerType() == Miner_Jpeg;
}

void CJPEGMiner::GetFileFormat(LPCTSTR path, Kernel::CPtr<CMediaFileStreamsInfo>& out)
{
    // Cleared first and assigned only at the very end, so each early return leaves the caller with
    // null instead of a partial list.
    out.Reset();
    Kernel::CPtr<CMediaFileStreamsInfo> info(new CMediaFileStreamsInfo);
    info->SetFilePath(path);
    FILETIME created {}, accessed {}, written {};
    QCFileName::GetFileTime(path, &created, &accessed, &written);
    info->SetModifiedTime(written);

    CVideoStreamInfo video;
    video.SetMinerType(Miner_Jpeg);
    video.SetSampleCount(1);
    video.SetFrameRate(0.0);
    video.SetInterlacingType(Interlace_Progressive);
    video.SetModifiedTime(written);
    CVideoStreamInfoArray formats;
    // The file is opened afresh for each scale because ReadSize starts where the file stands and
    // moves it on. One failing scale drops the whole description.
    for (UINT denominator : JPEGDenominators) {
        CFile file;
        if (!OpenJPEGForReading(file, path))
            return;
        CJPEGDecoder decoder;
        decoder.SetScaleDenominator(denominator);
        LONG width = 0, height = 0;
        if (!decoder.ReadSize(&file, width, height))
            return;
        CDIBFormat format(CSize(width, height));
        format.SetPixelFormat(Kernel::PixelFormat(4));
        format.SetPixelAspectRatio(1.0);
        video.SetDIBFormat(format);
        // The same description serves every round; only its picture format differs between them.
        formats.AddFormat(&video);
    }
    info->SetFileStreamCount(1);
    info->SetStream(0, &formats);
    out = info;
}

void CJPEGMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    if (request->GetTarget().GetType() != MINE_REQUEST_VIDEO)
        return Deliver(request, OLE_E_ADVISENOTSUPPORTED, nullptr, none);
    const auto& target = static_cast<const CVideoRequestTarget&>(request->GetTarget());
    if (target.HasFileChanged())
        return Deliver(request, OLE_E_NOTRUNNING, nullptr, none);
    const LONG width = target.GetStreamInfo().GetDIBFormat().GetWidth();
    const LONG height = target.GetStreamInfo().GetDIBFormat().GetHeight();

    CFile file;
    if (!OpenJPEGForReading(file, target.GetPath()))
        return Deliver(request, OLE_E_ADVF, nullptr, none);
    CJPEGDecoder decoder;
    LONG naturalWidth = 0, naturalHeight = 0;
    // A width of 0 (or less) names no scale at all.
    if (width <= 0 || height <= 0 || !decoder.ReadSize(&file, naturalWidth, naturalHeight))
        return Deliver(request, E_FAIL, nullptr, none);
    // ReadSize has consumed the header, and Decode must find it again from the first byte.
    file.SeekToBegin();
    // Rounds up because libjpeg rounds scaled sizes up. A file 1001 wide is offered at 126 for an
    // eighth: (1001 + 125) / 126 = 8, where plain division would give 7 and the decoder would
    // settle for a quarter. A width beyond the file's own gives 1.
    decoder.SetScaleDenominator(UINT((naturalWidth + width - 1) / width));

    CMemAllocator* memory = GetAllocator() ? GetAllocator()->GetAlloc() : nullptr;
    Kernel::CPtr<CBitmap> bitmap(new CBitmap(memory));
    if (!decoder.Decode(bitmap.Get(), &file))
        return Deliver(request, E_FAIL, nullptr, none);
    bitmap->SetPixelFormat(Kernel::PixelFormat(4));
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    // Tiny pictures can decode to another size than the one offered: the frame never
    // claims pixels its bitmap lacks.
    frame->SetValidRect(CRect(0, 0, std::min(width, bitmap->Width()), std::min(height, bitmap->Height())));
    // Keeps the size asked for even when fewer pixels exist: for 30 from a file 100 wide the
    // denominator is 4, the bitmap is 25 wide, and the frame is valid for 25 but logically 30.
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(target.GetStreamInfo().GetInterlacingType()));
    Deliver(request, S_OK, frame.Get(), none);
}

} // namespace QuarnAV
