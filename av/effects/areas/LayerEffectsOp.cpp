#include "effects/areas/LayerEffectsOp.h"

#include <Q2DLtTranslate.h>

namespace QuarnAV::Effects {

CLayerEffectsOp::CLayerEffectsOp()
{
    m_effects.SetCacheMode(3);
}

CmdResult CLayerEffectsOp::ExecuteInto(EFFECTCOPYSTRUCT* job)
{
    CBitmap* output = job->outputBitmap;
    const CBitmap* input = job->inputBitmap;
    if (!output || !input || !output->GetBits() || !input->GetBits())
        return CmdResult_Nothing;
    const Q2DLtTranslate toLogical(job->outputExtent.left, job->outputExtent.top);
    // Shadows and glows reach where the frame was transparent or absent.
    output->SetPixelFormat(Kernel::PixelFormat_32Alpha);
    // The input bitmap's pixel (0, 0) lies at the input extent's top-left, which
    // is the input rectangle's only when the frame's pixels start at the bitmap's origin.
    Kernel::CPtr<CBitmap> copy;
    const CBitmap* source = input;
    if (m_effects.NeedsPreProcess()) {
        copy = static_cast<CBitmap*>(input->Clone());
        if (!copy || !copy->GetBits())
            return CmdResult_Nothing;
        source = copy;
    }
    m_effects.Open(source, job->inputRect, job->inputExtent.TopLeft());
    if (copy)
        m_effects.PreProcess(copy);
    const bool drawn = m_effects.Draw(output, toLogical, 255, 0, false, nullptr);
    m_effects.Close();
    return drawn ? CmdResult_Done : CmdResult_Nothing;
}

} // namespace QuarnAV::Effects
