// Pictures for the video commands' tests: bitmaps and frames whose pixels
// encode their frame coordinates and line parity, and helpers to feed a
// command's inputs and read its outputs.
#pragma once

#include "Cmd/Video/VideoCmd.h"
#include "Cmd/Video/VideoConfig.h"
#include "Cmd/Video/VideoData.h"
#include "Cmd/core/Pin.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/frames/VideoFrame.h"

#include <Kernel/ProcessorFeatures.h>

#include <array>

namespace VideoTest {

using namespace QuarnAV;
using namespace QuarnAV::Cmd::Video;
using Pixel = std::array<int, 4>;
using QuarnAV::Cmd::CData;
using QuarnAV::Cmd::CRequestContext;

// Executes a command through the graph's entry, which the command shapes' own
// Execute overloads hide.
inline CmdResult ExecuteNow(Cmd::CCmd& cmd)
{
    return cmd.Execute();
}

inline CBitmapPtr MakeBitmap(LONG width, LONG height, Kernel::PixelFormat format, bool topDown = true)
{
    CBitmapPtr bitmap;
    CBitmapAllocator().CreateBitmap(bitmap, width, height, format, true,
                                    topDown ? OriginType_TopDown : OriginType_BottomUp);
    return bitmap;
}

inline Pixel At(const Kernel::CBaseBitmap& bitmap, LONG x, LONG y)
{
    const BYTE* p = bitmap.GetBits(CPoint(x, y));
    return { p[0], p[1], p[2], bitmap.GetBitsPerPixel() == 32 ? p[3] : -1 };
}

inline void Set(Kernel::CBaseBitmap& bitmap, LONG x, LONG y, const Pixel& value)
{
    BYTE* p = bitmap.GetBits(CPoint(x, y));
    for (LONG c = 0; c < bitmap.GetBytesPerPixel(); ++c)
        p[c] = BYTE(value[size_t(c)]);
}

// The pixel that frame point (x, y) holds: blue the column, green the line,
// red telling the line's parity.
inline Pixel Coded(LONG x, LONG y, int alpha = 255)
{
    return { int(x & 0xFF), int(y & 0xFF), (y & 1) ? 200 : 100, alpha };
}

// A frame lying at `logical` whose pixels are Coded by frame coordinates.
inline Kernel::CPtr<CVideoFrame> CodedFrame(const CRect& logical, Kernel::PixelFormat format, bool topDown = true,
                                            int alpha = 255)
{
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    CBitmapPtr bitmap = MakeBitmap(logical.Width(), logical.Height(), format, topDown);
    for (LONG y = 0; y < logical.Height(); ++y)
        for (LONG x = 0; x < logical.Width(); ++x)
            Set(*bitmap, x, y, Coded(logical.left + x, logical.top + y, alpha));
    frame->SetBitmap(bitmap);
    frame->SetLogicalRect(logical);
    frame->SetValidRect(CRect(0, 0, logical.Width(), logical.Height()));
    return frame;
}

// A frame of one colour.
inline Kernel::CPtr<CVideoFrame> SolidFrame(const CRect& logical, Kernel::PixelFormat format, const Pixel& colour)
{
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    CBitmapPtr bitmap = MakeBitmap(logical.Width(), logical.Height(), format);
    for (LONG y = 0; y < logical.Height(); ++y)
        for (LONG x = 0; x < logical.Width(); ++x)
            Set(*bitmap, x, y, colour);
    frame->SetBitmap(bitmap);
    frame->SetLogicalRect(logical);
    frame->SetValidRect(CRect(0, 0, logical.Width(), logical.Height()));
    return frame;
}

// The pixel at frame point (x, y) of a frame, through its rectangles.
inline Pixel FrameAt(const CVideoFrame& frame, LONG x, LONG y)
{
    const CRect& l = frame.GetLogicalRect();
    const CRect& v = frame.GetValidRect();
    return At(*frame.GetBitmap(), v.left + x - l.left, v.top + y - l.top);
}

// Places a frame on an input, as the pull does when the producer has finished.
inline void Feed(Cmd::CCmd& cmd, int input, CVideoFrame* frame)
{
    Kernel::CPtr<CVideoData> item(new CVideoData(frame));
    item->SetReady(true);
    cmd.GetInput(input)->SetData(item);
}

inline void Ask(Cmd::CCmd& cmd, const CRect& rect, LONG format = Kernel::PixelFormat_32Opaque, int output = 0)
{
    const CVideoConfig config(rect, format);
    cmd.GetOutput(output)->SetConfig(&config);
}

inline CVideoFrame* Output(const Cmd::CCmd& cmd, int output = 0)
{
    auto* item = dynamic_cast<CVideoData*>(cmd.GetOutput(output)->GetData());
    return item ? item->GetFrame() : nullptr;
}

// Runs the body with the processor's SSE answer forced each way.
template <class Body>
void ForBothSSEAnswers(Body body)
{
    for (bool sse : { true, false }) {
        Kernel::OverrideSSEAvailable(sse);
        body(sse);
    }
    Kernel::OverrideSSEAvailable(std::nullopt);
}

} // namespace VideoTest
