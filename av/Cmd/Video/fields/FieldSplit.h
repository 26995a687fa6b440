// Separates a frame into its two fields: field 0 (even lines) on output 0,
// field 1 (odd lines) on output 1, each half the height.
#pragma once

#include "Cmd/Video/VideoCmd.h"

namespace QuarnAV::Cmd::Video {

class CFieldSplit : public CVideoCmd
{
    DECLARE_SERIAL(CFieldSplit)

public:
    CFieldSplit() : CVideoCmd(1, 2) {}

    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Field Split"); }
    void GetRequiredInputRects(CRect inputs[], const CRect outputs[]) override;
    CmdResult Execute() override;
};

} // namespace QuarnAV::Cmd::Video
