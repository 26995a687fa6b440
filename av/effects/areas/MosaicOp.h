// Averages the frame over a grid of cells centred on the project frame. Works in
// place over the part of the required rectangle the input covers, and narrows
// the output to it.
#pragma once

#include "effects/EffectOp.h"

namespace QuarnAV::Effects {

class CMosaicOp : public CEffectOp
{
public:
    CmdResult ExecuteInPlace(EFFECTINPLACESTRUCT* job) override;

    LONG m_cellWidth { 10 };
    LONG m_cellHeight { 10 };
    // The project frame in logical coordinates, which places the grid.
    CRect m_projectRect;
};

} // namespace QuarnAV::Effects
