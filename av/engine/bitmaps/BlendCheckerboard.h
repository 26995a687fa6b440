// Composites a 32-bit picture with alpha over a checkerboard, so that what is
// transparent shows as such on a screen.
#pragma once

#include <Kernel/BaseBitmap.h>

namespace QuarnAV::Cmd {

// Fills the whole 24-bit target with the source rectangle of a 32-bit source
// scaled to the target's size (nearest source pixel), each source pixel laid
// by its fourth byte as alpha over 8 x 8 squares: first where bit 3 of row XOR
// column is clear, second where it is set. Colours are COLORREFs (red in the
// low byte). False, with the target untouched, when the depths are not 24 and
// 32 bits or the rectangle is not a non-empty part of the source.
bool BlendCheckerboard(Kernel::CBaseBitmap& target, COLORREF first, COLORREF second,
                       const Kernel::CBaseBitmap& source, const CRect& sourceRect);

// One channel of a pixel with alpha laid over a background.
inline BYTE BlendChannel(BYTE background, BYTE source, BYTE alpha)
{
    const unsigned v = unsigned(background) * (255u - alpha) + unsigned(source) * alpha;
    return BYTE(((v >> 8) + v + 128) >> 8);
}

} // namespace QuarnAV::Cmd
