/*
 * Does the work common to single effects and groups: it takes new parameters, leaves groups on
 * destruction and sizes bitmaps.
 */
#include <Quarn3dApplet/BaseEffects.h>

#include <Quarn3dApplet/Group.h>

#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <algorithm>
#include <cmath>

namespace Q3dApplet {

BaseEffects::~BaseEffects()
{
    // Forget erases from m_groups, so the loop runs over a copy.
    for (Group* group : std::vector<Group*>(m_groups))
        group->Forget(this);
}

bool BaseEffects::SetParameters(const Parameters& parameters)
{
    Parameters taken = parameters;
    taken.SetDrag(0.0, 0.0);
    if (taken == m_parameters)
        return false;
    m_parameters = taken;
    Changed();
    return true;
}

CSize BaseEffects::PixelSize(const CRect& box, int& dpi)
{
    dpi = std::clamp(dpi, 1, 9600);
    // Bitmaps of more than 2^24 pixels or 16384 a side are made coarser.
    for (;;) {
        const double w = std::ceil(double(box.Width()) * dpi / 72000.0), h = std::ceil(double(box.Height()) * dpi / 72000.0);
        if ((w <= 16384 && h <= 16384 && w * h <= double(1 << 24)) || dpi == 1)
            return CSize(std::max(1, int(std::min(w, 16384.0))), std::max(1, int(std::min(h, 16384.0))));
        // A box of 10 by 10 inches at 600 would need 36 million pixels; halved to 300 it needs 9
        // million and fits. The caller's dpi changes with it.
        dpi = std::max(1, dpi / 2);
    }
}

} // namespace Q3dApplet
