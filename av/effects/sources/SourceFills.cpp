/*
 * Gives the source sets their rules for owning fills: what CloneOf, TweenFill and ReadFill return
 * belongs to the caller, and null stands for no fill.
 */
#include "effects/sources/SourceFills.h"

#include <Common/Interpolater.h>
#include <Kernel/Ptr.h>
#include <QuarnGDI/fills/Fill.h>

#include <memory>

namespace QuarnAV::Sources {

QuarnGDI::CFill* CloneOf(const QuarnGDI::CFill* fill)
{
    return fill ? fill->Clone() : nullptr;
}

bool SameFill(const QuarnGDI::CFill* a, const QuarnGDI::CFill* b)
{
    if (!a || !b)
        return a == b;
    return *a == *b;
}

QuarnGDI::CFill* TweenFill(const QuarnGDI::CFill* a, const QuarnGDI::CFill* b, double t, QuarnGDI::CFill* fallback)
{
    if (!a || !b)
        return fallback;
    // From here the caller's fallback is gone, even if the tween yields null.
    delete fallback;
    Kernel::CPtr<QCInterpolater> at(new QCInterpolater(t));
    std::unique_ptr<QuarnGDI::CFill> made(a->MakeTween(b, at));
    return made ? made->Clone() : nullptr;
}

QuarnGDI::CFill* ReadFill(CArchive& ar)
{
    QuarnGDI::CFill* read = nullptr;
    ar >> read;
    if (!read)
        return nullptr;
    // An object that cannot be adopted is cloned, so that two owners do not delete the same one.
    return read->AdoptFromArchive() ? read : read->Clone();
}

} // namespace QuarnAV::Sources
