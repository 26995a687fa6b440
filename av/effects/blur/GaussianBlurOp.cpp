#include "effects/blur/GaussianBlurOp.h"

#include <Raster/Convolver.h>

namespace QuarnAV::Effects {

CmdResult CGaussianBlurOp::Execute(CVideoFrame* output, const CVideoFrame* input, CBitmapAllocator*,
                                   const CRect& required)
{
    const int r = Raster::CConvolver::GetGaussianRadius(m_blur);
    const CRect a = required & m_frameRect;
    CRect b = a;
    b.InflateRect(r, r);
    b &= input->GetLogicalRect();
    CRect c = b;
    c.InflateRect(r, r);
    c &= a;

    CBitmap* outBitmap = output->GetBitmap();
    const CBitmap* inBitmap = input->GetBitmap();
    const CPoint toInput = input->GetValidRect().TopLeft() - input->GetLogicalRect().TopLeft();
    const CPoint toOutput = output->GetValidRect().TopLeft() - output->GetLogicalRect().TopLeft();
    if (!c.IsRectEmpty() && outBitmap && inBitmap) {
        Raster::CConvolver convolver;
        convolver.SetGaussian(m_blur);
        const CRect& logical = input->GetLogicalRect();
        if (m_frameRect.left < logical.left && m_frameRect.top < logical.top && m_frameRect.right > logical.right &&
            m_frameRect.bottom > logical.bottom && inBitmap->HasAlphaChannel())
            convolver.SetAlphaMode(Raster::CConvolver::Alpha_Weighted);
        // Only the input's own pixels are read: those of its valid rectangle.
        const CRect valid = input->GetValidRect();
        convolver.Convolve(outBitmap, inBitmap, c + toInput, (c + toOutput).TopLeft(), &valid);
    }
    output->SetLogicalRect(c);
    output->SetValidRect(c + toOutput);
    return CmdResult_Done;
}

} // namespace QuarnAV::Effects
