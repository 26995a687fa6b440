// What the mask wipes share: an 8-bit coverage mask over a rectangle, feathered
// by a Gaussian, through which B replaces A on the work bitmap (0 keeps A, 255
// shows B, values between mix the two).
#pragma once

#include "effects/CompositorJobs.h"

namespace QuarnAV::Compositors {

// A cleared 8-bit mask of the rectangle's size; null when it cannot be made.
Kernel::CPtr<CBitmap> MakeWipeMask(CBitmapAllocator* allocator, const CRect& maskRect);
// Blurs the mask over area (logical) when the feather is above 0.
void FeatherWipeMask(CBitmap& mask, const CRect& maskRect, const CRect& area, double feather);
// Mixes B into the work bitmap over area (logical) by the mask; B's pixels
// outside its logical rectangle count as transparent black.
void MixThroughMask(const COMPOSITORINPLACESTRUCT& job, const CBitmap& mask, const CRect& maskRect,
                    const CRect& area);

} // namespace QuarnAV::Compositors
