/*
 * Archives attributes and compares colours; each class writes its own schema after its base's
 * part, so reading must keep that order.
 */
#include "Story/Atts.h"

#include <Common/FF.h>

namespace Story {

IMPLEMENT_SERIAL(CAtt, CObject, 10)
IMPLEMENT_SERIAL(CColorAtt, CAtt, 10)

void CAtt::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 10, 10);
}

void CColorAtt::Serialize(CArchive& ar)
{
    CAtt::Serialize(ar);
    QCFF::SerializeSchema(ar, 10, 10);
    QCFF::SerializeAsDWord(ar, m_colour);
}

bool CColorAtt::IsEqual(const CAtt& other) const
{
    const auto* p = dynamic_cast<const CColorAtt*>(&other);
    // Runtime classes must match too: a derived colour never equals a plain one.
    return p && p->GetRuntimeClass() == GetRuntimeClass() && p->GetColour() == GetColour();
}

} // namespace Story
