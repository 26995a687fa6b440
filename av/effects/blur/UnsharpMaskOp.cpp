#include "effects/blur/UnsharpMaskOp.h"

#include "effects/EffectRounding.h"

#include <Raster/Converter.h>
#include <Raster/Convolver.h>

namespace QuarnAV::Effects {

bool CUnsharpMaskOp::SharpenChannel(CBitmap& channel, const CRect& s) const
{
    Kernel::CPtr<CBitmap> blurred(new CBitmap(channel.GetAlloc()));
    Raster::CConvolver convolver;
    convolver.SetGaussian(m_blur);
    if (!convolver.Convolve(blurred, &channel, s, CPoint(-1, -1)))
        return false;
    const LONG a = RoundHalfUp(m_amount * 1024.0);
    const LONG th = RoundHalfUp(m_threshold * 255.0);
    for (LONG y = 0; y < s.Height(); ++y) {
        BYTE* row = channel.GetBits(CPoint(s.left, s.top + y));
        const BYTE* blur = blurred->GetBits(CPoint(0, y));
        for (LONG x = 0; x < s.Width(); ++x) {
            const LONG o = row[x];
            const LONGLONG d = (LONGLONG(o - LONG(blur[x])) * a) >> 10;
            const LONGLONG n = o + d;
            LONGLONG result = o;
            if (n > o) {
                if (n - th > o)
                    result = n - th;
            } else if (n + th < o) {
                result = n + th;
            }
            row[x] = BYTE(result < 0 ? 0 : result > 255 ? 255 : result);
        }
    }
    return true;
}

CmdResult CUnsharpMaskOp::ExecuteInPlace(EFFECTINPLACESTRUCT* job)
{
    const CRect r = job->requiredRect & job->inputRect;
    job->requiredRect = r;
    if (r.IsRectEmpty())
        return CmdResult_Done;
    const CPoint origin = job->extent.TopLeft();
    const CRect rb = r - origin;
    CBitmap* work = job->bitmap;
    const LONG n = work ? work->GetBytesPerPixel() : 0;
    if (n != 3 && n != 4)
        return CmdResult_Done;
    const int radius = Raster::CConvolver::GetGaussianRadius(m_blur);
    CRect g = rb;
    g.InflateRect(radius, radius);
    g &= job->inputRect - origin;

    CMemAllocator* memory = job->allocator ? job->allocator->GetAlloc() : work->GetAlloc();
    Kernel::CPtr<CBitmap> channels[4];
    Kernel::CBaseBitmap* raw[4] = {};
    for (LONG c = 0; c < n; ++c) {
        channels[c] = new CBitmap(memory);
        raw[c] = channels[c];
    }
    const bool extracted = n == 3 ? Raster::CConverter::Extract_RGB(raw, work, g)
                                  : Raster::CConverter::Extract_RGBA(raw, work, g);
    if (!extracted)
        return CmdResult_Nothing;
    const CRect s = rb - g.TopLeft();
    for (int c = 0; c < 3; ++c)
        if (!SharpenChannel(*channels[c], s))
            return CmdResult_Nothing;
    const bool combined = n == 3 ? Raster::CConverter::Combine_RGB(work, raw, s, rb.TopLeft())
                                 : Raster::CConverter::Combine_RGBA(work, raw, s, rb.TopLeft());
    return combined ? CmdResult_Done : CmdResult_Nothing;
}

} // namespace QuarnAV::Effects
