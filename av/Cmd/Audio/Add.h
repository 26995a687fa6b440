// Mixes one input into another: output channel i gains M(i, j) times input 1's
// channel j, each sample also weighted by the mask on input 2 when there is
// one. Input 0 is the mix so far and is added into in place unless another
// holder shares its frame.
#pragma once

#include "Cmd/Audio/AudioCmd.h"

#include "engine/time/TimeXForm.h"

#include <Kernel/Matrix.h>

namespace QuarnAV::Cmd::Audio {

class CAdd : public CAudioCmd
{
    DECLARE_DYNCREATE(CAdd)

public:
    CAdd() : CAudioCmd(3, 1) {}

    void Serialize(CArchive& ar) override;
    void CopyFrom(const CCmd& other) override;
    void GetDescription(CString& text) const override { text = _T("Add"); }
    // Frames are placed by block position (device position plus buffer index).
    // Only the part of input 1 that lies within input 0's frame (and within
    // the mask's, when masked) is added, so nothing is written outside the
    // destination.
    CmdResult Execute() override;

    // Only the identity is implemented.
    CTimeXForm m_timeXForm;
    // Rows are output channels, columns input channels.
    Kernel::CMatrix<double> m_matrix { Kernel::CMatrix<double>::Identity(2) };
};

} // namespace QuarnAV::Cmd::Audio
