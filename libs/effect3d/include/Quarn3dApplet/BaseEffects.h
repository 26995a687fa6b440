// Q3dApplet::BaseEffects: what the program draws of an instant 3-D effect,
// of one outline (Effects) or of a group of them (Group): a bitmap at a
// resolution, laid over its bounding box.
#pragma once

#include "Parameters.h"

#include <Kernel/Ptr.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <atltypes.h>

#include <vector>

namespace Q3dApplet {

class Group;

class BaseEffects
{
public:
    // An effect that goes leaves every group it is in.
    virtual ~BaseEffects();
    BaseEffects(const BaseEffects&) = delete;
    BaseEffects& operator=(const BaseEffects&) = delete;

    // Takes the parameters (ending any drag in them); true when they changed
    // what is drawn.
    bool SetParameters(const Parameters& parameters);
    const Parameters& GetParameters() const { return m_parameters; }

    // The area the drawing covers, document units; empty when nothing is drawn.
    virtual CRect GetBBox() const = 0;
    // The drawing over GetBBox at the resolution (pixels an inch), straight
    // alpha; null when there is nothing to draw.
    virtual Kernel::CPtr<QuarnGDI::CLtBitmap> Draw(int dpi) = 0;

protected:
    BaseEffects() = default;
    // The drawing must be made again.
    virtual void Changed() {}
    // The pixel size of a box at a resolution, each side at least 1 and the
    // whole held to what a bitmap may be (the resolution then drops).
    static CSize PixelSize(const CRect& box, int& dpi);

    Parameters m_parameters;

private:
    friend class Group;
    std::vector<Group*> m_groups;
};

} // namespace Q3dApplet
