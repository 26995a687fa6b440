// Fades A out to a solid colour over the first half of the progress and the
// colour out to B over the second, in place on the work bitmap.
#pragma once

#include "effects/CompositorOp.h"

namespace QuarnAV::Compositors {

class CColourFadeOp : public CCompositorOp
{
public:
    CmdResult ComposeInPlace(COMPOSITORINPLACESTRUCT* job) override;

    void SetProjectRect(const CRect& rect) { m_projectRect = rect; }
    const CRect& GetProjectRect() const { return m_projectRect; }
    // Alpha in the top byte, then red, green and blue.
    void SetColour(DWORD colour) { m_colour = colour; }
    DWORD GetColour() const { return m_colour; }
    void SetProgress(float progress) { m_progress = progress; }
    float GetProgress() const { return m_progress; }

    // The colour premultiplied by its alpha, as pixel bytes blue, green, red, alpha.
    static DWORD PremultipliedPixel(DWORD colour);

private:
    CRect m_projectRect { 0, 0, 0, 0 };
    DWORD m_colour { 0xFF000000 };
    float m_progress { 0.5f };
};

} // namespace QuarnAV::Compositors
