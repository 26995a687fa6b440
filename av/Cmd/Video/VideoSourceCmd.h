// A video command without inputs: its picture comes from a file, a procedure or
// nowhere.
#pragma once

#include "Cmd/Video/VideoCmd.h"

namespace QuarnAV::Cmd::Video {

class CVideoSourceCmd : public CVideoCmd
{
    DECLARE_DYNAMIC(CVideoSourceCmd)

public:
    CVideoSourceCmd() : CVideoCmd(0, 1) {}

    CmdResult Execute() override;

    // The area the source can fill; empty by default.
    virtual void GetSourceRect(CRect& out) const { out.SetRectEmpty(); }
    virtual CmdResult Execute(CVideoFrame*& out) = 0;
};

} // namespace QuarnAV::Cmd::Video
