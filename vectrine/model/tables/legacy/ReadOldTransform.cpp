/*
 * Reads one older transform, converts its units as the kind asks and hands it over in the current
 * class.
 */
#include "model/tables/legacy/ReadOldTransform.h"

#include "model/base/LtGeneral.h"

#include <Q2DLtGeneral.h>
#include <Q2DLtScale.h>

void ReadOldTransform(CArchive& ar, Q2DLtGeneral* pTarget, int kind)
{
    CLtGeneral old;
    // Read even without a target, so that the archive moves past the record.
    old.Serialize(ar);
    Q2DLtGeneral t(old.GetXX(), old.GetXY(), old.GetXOffset(), old.GetYX(), old.GetYY(), old.GetYOffset());
    if (kind == 1) {
        // Only the offsets carry a unit here: 1440 becomes 72000.
        t.SetM13(t.GetM13() * 50);
        t.SetM23(t.GetM23() * 50);
    } else if (kind == 2) {
        t += Q2DLtScale(50, 50);
    }
    if (pTarget != nullptr)
        *pTarget = t;
}
