// Passes its input on and reports the peak level of each tenth of a second of
// it to the engine's levels cache, under its key, so that level displays need
// not measure the audio again.
#pragma once

#include "Cmd/Audio/AudioCmd.h"

#include "caches/AudioLevelsCache.h"
#include "engine/time/TDur.h"

#include <Kernel/Ptr.h>

namespace QuarnAV::Cmd::Audio {

class CMeter : public CAudioCmd
{
    DECLARE_DYNCREATE(CMeter)

public:
    CMeter() : CAudioCmd(1, 1) {}

    void Serialize(CArchive& ar) override;
    void CopyFrom(const CCmd& other) override;
    void GetDescription(CString& text) const override { text = _T("Meter"); }
    // Only float samples are measured; others pass unmeasured.
    CmdResult Execute() override;

    Kernel::CPtr<CAudioLevelsCache> m_levels;
    DWORD m_key { 0 };
    // The block, in samples at the output rate.
    CTRange m_blockRange;
    CTDur m_segment { 882000000LL };
};

} // namespace QuarnAV::Cmd::Audio
