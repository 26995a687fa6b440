// Runs a parameter set's operation on a frame the way the effect command does.
#pragma once

#include "effects/EffectOp.h"
#include "effects/EffectParams.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace EffectTest {

struct Run
{
    QuarnAV::CmdResult result { QuarnAV::CmdResult_Nothing };
    Kernel::CPtr<QuarnAV::CVideoFrame> output;
};

inline Run RunEffect(const QuarnAV::CEffectParams& set, QuarnAV::CVideoFrame* input, const CRect& required)
{
    Kernel::CPtr<QuarnAV::CParamsTarget> target(set.CreateTarget());
    Kernel::CPtr<QuarnAV::CEffectOp> op(dynamic_cast<QuarnAV::CEffectOp*>(target.Get()));
    EXPECT_TRUE(set.SetIntoTarget(op));
    QuarnAV::CBitmapAllocator allocator;
    Run run;
    run.result = op->ProcessFrame(run.output, input, &allocator, required);
    return run;
}

// A one-row 32-bit frame of the given pixels (blue, green, red, alpha each).
inline Kernel::CPtr<QuarnAV::CVideoFrame> RowFrame(const std::vector<std::array<BYTE, 4>>& pixels)
{
    Kernel::CPtr<QuarnAV::CBitmap> bitmap(new QuarnAV::CBitmap);
    bitmap->CreateEx(LONG(pixels.size()), 1, Kernel::PixelFormat_32Alpha, true, true);
    for (size_t x = 0; x < pixels.size(); ++x)
        for (int c = 0; c < 4; ++c)
            bitmap->GetBits(CPoint(LONG(x), 0))[c] = pixels[x][size_t(c)];
    Kernel::CPtr<QuarnAV::CVideoFrame> frame(new QuarnAV::CVideoFrame);
    frame->SetBitmap(bitmap);
    const CRect rect(0, 0, LONG(pixels.size()), 1);
    frame->SetValidRect(rect);
    frame->SetLogicalRect(rect);
    return frame;
}

} // namespace EffectTest
