/*
 * Gives video commands their shared plumbing. UpdateInputConfigs works backwards, deriving the
 * rectangle and pixel format each input must supply from the output configs, so those have to be
 * in place first. When a command runs, data goes forwards: it reads the input frames, writes into
 * the input's bitmap or a new one through ChooseTarget, and hands the result on with PlaceOutput.
 */
#include "Cmd/Video/VideoCmd.h"

#include "Cmd/Video/VideoConfig.h"
#include "Cmd/Video/VideoData.h"
#include "Cmd/core/Pin.h"

#include "engine/frames/VideoFrame.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace QuarnAV::Cmd::Video {

IMPLEMENT_DYNAMIC(CVideoCmd, CAVCmd)

namespace {

const CVideoConfig* VideoConfigOf(const CPin* pin)
{
    return pin ? dynamic_cast<const CVideoConfig*>(pin->GetConfig()) : nullptr;
}

LONGLONG AreaOf(const CPin* pin)
{
    const CVideoConfig* config = VideoConfigOf(pin);
    if (!config)
        return 0;
    const CRect& r = config->GetRect();
    // Widened before multiplying: 50000 x 50000 is 2500000000, which overflows 32 bits. A
    // rectangle with one side negative still counts with its positive area.
    const LONGLONG area = LONGLONG(r.Width()) * LONGLONG(r.Height());
    return area < 0 ? -area : area;
}

} // namespace

CVideoCmd::CVideoCmd(int inputCount, int outputCount) : CAVCmd(inputCount, outputCount)
{
    SetDataClass(RUNTIME_CLASS(CVideoData));
}

void CVideoCmd::CopyFrom(const CCmd& other)
{
    // Tested before the base copy, so that a command of another kind changes nothing here.
    const auto* video = dynamic_cast<const CVideoCmd*>(&other);
    if (!video)
        return;
    CAVCmd::CopyFrom(other);
    m_allocator = video->m_allocator;
}

CBitmapAllocator& CVideoCmd::Allocator() const
{
    // One allocator, made at first use, serves every command that has none of its own.
    static CBitmapAllocator fallback;
    return m_allocator ? *m_allocator : fallback;
}

void CVideoCmd::UpdateInputConfigs(int)
{
    const int n = GetInputCount(), m = GetOutputCount();
    if (n == 0)
        return;
    // At least one entry is kept even without outputs, because the default GetRequiredInputRects
    // reads outputs[0]. It then finds an empty rectangle. An output without a video config also
    // leaves its entry empty, with format 0.
    std::vector<CRect> outRects(size_t(std::max(m, 1)), CRect(0, 0, 0, 0));
    std::vector<LONG> outFormats(size_t(std::max(m, 1)), 0);
    std::vector<CRect> inRects(size_t(n), CRect(0, 0, 0, 0));
    std::vector<LONG> inFormats(size_t(n), 0);
    for (int i = 0; i < m; ++i)
        if (const CVideoConfig* config = VideoConfigOf(GetOutput(i))) {
            outRects[size_t(i)] = config->GetRect();
            outFormats[size_t(i)] = config->GetPixelFormat();
        }
    GetRequiredInputRects(inRects.data(), outRects.data());
    GetRequiredInputFormats(inFormats.data(), outFormats.data());
    for (int i = 0; i < n; ++i) {
        const CVideoConfig config(inRects[size_t(i)], inFormats[size_t(i)]);
        GetInput(i)->ReplaceConfig(&config);
    }
}

double CVideoCmd::GetOwnCost() const
{
    // The cost grows with the output pixels: 1920 x 1080 gives 2073600 pixels and a cost of
    // 4147200.
    return 2.0 * double(GetOutputArea());
}

void CVideoCmd::GetRequiredInputRects(CRect inputs[], const CRect outputs[])
{
    for (int i = 0; i < GetInputCount(); ++i)
        inputs[i] = outputs[0];
}

void CVideoCmd::GetRequiredInputFormats(LONG inputs[], const LONG[])
{
    // The default asks for this format whatever the outputs use; a command that works in another
    // one has to override this.
    for (int i = 0; i < GetInputCount(); ++i)
        inputs[i] = Kernel::PixelFormat_32Opaque;
}

LONGLONG CVideoCmd::GetInputArea() const
{
    LONGLONG area = 0;
    for (int i = 0; i < GetInputCount(); ++i)
        area += AreaOf(GetInput(i));
    return area;
}

LONGLONG CVideoCmd::GetOutputArea() const
{
    LONGLONG area = 0;
    for (int i = 0; i < GetOutputCount(); ++i)
        area += AreaOf(GetOutput(i));
    return area;
}

CRect CVideoCmd::GetOutputRect(int i) const
{
    const CVideoConfig* config = VideoConfigOf(GetOutput(i));
    return config ? config->GetRect() : CRect(0, 0, 0, 0);
}

CRect CVideoCmd::GetInputRect(int i) const
{
    const CVideoConfig* config = VideoConfigOf(GetInput(i));
    return config ? config->GetRect() : CRect(0, 0, 0, 0);
}

LONG CVideoCmd::GetInputFormat(int i) const
{
    const CVideoConfig* config = VideoConfigOf(GetInput(i));
    return config ? config->GetPixelFormat() : LONG(Kernel::PixelFormat_32Opaque);
}

CRect CVideoCmd::ClipToOutput(int i, const CRect& rect) const
{
    CRect clipped;
    clipped.IntersectRect(rect, GetOutputRect(i));
    return clipped;
}

CVideoData* CVideoCmd::GetInputData(int i) const
{
    const CPin* pin = GetInput(i);
    return pin ? dynamic_cast<CVideoData*>(pin->GetData()) : nullptr;
}

CVideoFrame* CVideoCmd::GetInputFrame(int i) const
{
    const CVideoData* data = GetInputData(i);
    return data ? data->GetFrame() : nullptr;
}

bool CVideoCmd::PlaceOutput(int i, CVideoFrame* frame)
{
    CPin* pin = GetOutput(i);
    if (!pin)
        return false;
    Kernel::CPtr<CVideoData> item(new CVideoData(frame));
    return pin->SetData(item);
}

bool CVideoCmd::ChooseTarget(CVideoFrame* in, bool inPlace, const CPoint& inPlaceAt, const CRect& rect,
                             WriteTarget& target) const
{
    // Working in place overwrites the input's own pixels, so the caller must have settled that
    // this is allowed; this method does not check. A new bitmap covers just rect, so writing
    // starts at its corner (0, 0). Either way the input must have a bitmap.
    if (inPlace) {
        target.frame = in;
        target.bitmap = in->GetBitmap();
        target.at = inPlaceAt;
        return true;
    }
    target.frame = MakeFrame(rect, in->GetBitmap()->GetPixelFormat(), OriginType_Any, false);
    if (!target.frame)
        return false;
    target.bitmap = target.frame->GetBitmap();
    target.at = CPoint(0, 0);
    return true;
}

CVideoFrame* CVideoCmd::MakeFrame(const CRect& rect, PixelFormat format, OriginType origin, bool zero) const
{
    CBitmapPtr bitmap;
    // Negative sizes are cut to 0, which asks for an empty bitmap.
    if (!Allocator().CreateForcedBitmap(bitmap, std::max(0, rect.Width()), std::max(0, rect.Height()), format, zero,
                                        origin))
        return nullptr;
    auto* frame = new CVideoFrame;
    frame->SetBitmap(bitmap);
    // The logical rectangle keeps the picture's place, while the valid one is in bitmap
    // coordinates: (100, 50, 300, 150) gives (0, 0, 200, 100).
    frame->SetLogicalRect(rect);
    frame->SetValidRect(CRect(0, 0, rect.Width(), rect.Height()));
    return frame;
}

CmdResult CVideoCmd::Produce(CVideoFrame*& out, CVideoFrame* frame)
{
    if (!frame)
        return CmdResult::Failed;
    // The caller receives a reference of its own and must release it, as CBlendCmd::Execute does
    // by attaching the pointer.
    frame->AddRef();
    out = frame;
    return CmdResult::Done;
}

CmdResult CVideoCmd::ProduceEmpty(CVideoFrame*& out, PixelFormat format) const
{
    CBitmapPtr bitmap;
    if (!Allocator().CreateBitmap(bitmap, 0, 0, format, true, OriginType_Any))
        return CmdResult::Failed;
    Kernel::CPtr<CVideoFrame> empty(new CVideoFrame);
    empty->SetBitmap(bitmap);
    // Produce adds the reference for the caller, so the frame outlives the local pointer.
    return Produce(out, empty);
}

bool CVideoCmd::IsWritable(const CVideoFrame* frame)
{
    // A count of 2 or more means another holder would see its picture change.
    return frame && frame->GetContextCount() < 2;
}

} // namespace QuarnAV::Cmd::Video
