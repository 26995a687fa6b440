// A command that can take a change of scale of its picture into its own
// parameters.
#pragma once

namespace QuarnAV::Cmd::Video {

class CScalableCmd
{
public:
    virtual ~CScalableCmd() = default;

    // Re-expresses the command for a picture scaled by (sx, sy).
    virtual bool Scale(double sx, double sy) { return true; }
    virtual bool IsResampling() const { return true; }
    // Whether the vertical axis is left alone.
    virtual bool IsHorizontalOnly() const { return true; }
    // An extension point no command answers yet.
    virtual bool ScalableHook() const { return false; }
};

} // namespace QuarnAV::Cmd::Video
