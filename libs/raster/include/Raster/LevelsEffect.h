// CLevelsEffect: finds the levels that stretch a picture's colour values
// over the whole range. Automatic levels look at every colour channel of
// every pixel (alpha aside) and put the input black and white points where
// a small share of the values lies below and above them. Automatic contrast
// does the same with each pixel's brightness (0.299 R + 0.587 G + 0.114 B),
// so a picture whose channels span the range apart still gains contrast.
#pragma once

#include <afx.h>

namespace Kernel {
class CBaseBitmap;
}
class CLevelsParams;

class CLevelsEffect
{
public:
    // The share of values left out at each end, per mille.
    static constexpr int kClipPerMille = 5;

    // False (levels unchanged) for a bitmap of no pixels or an unknown depth.
    bool AutoLevels(const Kernel::CBaseBitmap& bitmap);
    bool AutoContrast(const Kernel::CBaseBitmap& bitmap);
    int GetInputBlack() const { return m_inBlack; }
    int GetInputWhite() const { return m_inWhite; }
    // New parameters of these levels; the caller owns them.
    CLevelsParams* MakeParams() const;

private:
    bool Auto(const Kernel::CBaseBitmap& bitmap, bool brightness);

    int m_inBlack { 0 };
    int m_inWhite { 255 };
};
