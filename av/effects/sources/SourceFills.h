// The fills and transparencies that source sets own: copies, comparison,
// tweens and reading from an archive.
#pragma once

#include <afx.h>

namespace QuarnGDI {
class CFill;
}

namespace QuarnAV::Sources {

// A copy, or null for none.
QuarnGDI::CFill* CloneOf(const QuarnGDI::CFill* fill);
// Equal by the rendering library; none equals only none.
bool SameFill(const QuarnGDI::CFill* a, const QuarnGDI::CFill* b);
// The rendering library's own tween of the two, or the fallback when either
// set lacks one (the fallback is deleted otherwise).
QuarnGDI::CFill* TweenFill(const QuarnGDI::CFill* a, const QuarnGDI::CFill* b, double t, QuarnGDI::CFill* fallback);
// A fill read from the archive, owned by the set: the archive's own object the
// first time, a copy when the archive hands the same one out again.
QuarnGDI::CFill* ReadFill(CArchive& ar);

} // namespace QuarnAV::Sources
