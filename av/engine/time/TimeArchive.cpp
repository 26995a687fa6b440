// Archive forms of ticks, extended values, ranges and time transforms. Every field is
// written on its own, little-endian, whatever the machine.
#include "engine/time/Double128.h"
#include "engine/archive/PersistRef.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include <afx.h>

namespace QuarnAV {

namespace {
constexpr LONG kTickFormTag = 1;
constexpr LONG kTimeSchema = 10;
} // namespace

CArchive& operator<<(CArchive& ar, const CTBase& value)
{
    ar << kTickFormTag;
    ar << value.Ticks();
    return ar;
}

CArchive& operator>>(CArchive& ar, CTBase& value)
{
    LONG tag = 0;
    ar >> tag;
    LONGLONG ticks = 0;
    ar >> ticks;
    value.SetSamples(ticks);
    return ar;
}

CArchive& operator<<(CArchive& ar, const CDouble128& value)
{
    ar << kTickFormTag;
    ar << value.GetInteger();
    ar << value.GetFraction();
    return ar;
}

CArchive& operator>>(CArchive& ar, CDouble128& value)
{
    LONG tag = 0;
    ar >> tag;
    LONGLONG integer = 0;
    double fraction = 0.0;
    ar >> integer;
    ar >> fraction;
    // Stored as written: the pair is not normalised again.
    value = CDouble128::FromParts(integer, fraction);
    return ar;
}

void CTRange::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kTimeSchema);
    // Only the ends travel; the flags stay those of the object loaded into.
    if (ar.IsStoring())
        ar << m_left << m_right;
    else
        ar >> m_left >> m_right;
}

void CTimeXForm::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kTimeSchema);
    SerializeDouble(ar, m_scale);
    if (ar.IsStoring())
        ar << m_translation;
    else
        ar >> m_translation;
}

} // namespace QuarnAV
