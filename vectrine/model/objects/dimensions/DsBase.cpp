#include "model/objects/dimensions/DsBase.h"

#include <Common/FF.h>

// Stores, copies and compares the three fields of a dimension style. The whole-object CopyFrom
// writes fields directly, while the masked one goes through the virtual setters, where a subclass
// can refuse a value. AssignDimensionStyle chooses between a clone and a masked copy.
IMPLEMENT_SERIAL(CDsBase, CObjectWa, VERSIONABLE_SCHEMA | 10)

namespace {
constexpr int kDimensionStyleSchema = 10;
} // namespace

void CDsBase::Serialize(CArchive& ar)
{
    int schema = kDimensionStyleSchema;
    QCFF::SerializeSchema(ar, schema);
    // Written position first: the stored order is the reverse of the fields'.
    unsigned long position = static_cast<unsigned long>(static_cast<unsigned int>(m_textPosition));
    unsigned long units = static_cast<unsigned long>(static_cast<unsigned int>(m_units));
    QCFF::Serialize(ar, position);
    QCFF::Serialize(ar, units);
    QCFF::Serialize(ar, m_precision);
    if (ar.IsLoading()) {
        m_textPosition = static_cast<int>(static_cast<unsigned int>(position));
        m_units = static_cast<int>(static_cast<unsigned int>(units));
    }
}

CObjectWa* CDsBase::CopyFrom(const CObjectWa* pOther)
{
    if (const auto* pStyle = dynamic_cast<const CDsBase*>(pOther)) {
        // m_owned is left out on purpose of the copy's meaning: it tells whether this very object
        // belongs to a line, not how the text looks.
        m_precision = pStyle->m_precision;
        m_units = pStyle->m_units;
        m_textPosition = pStyle->m_textPosition;
    }
    return this;
}

void CDsBase::CopyFrom(const CDsBase& other, int mask)
{
    // A mask of 0x6 takes precision and units and leaves the text position alone.
    if (mask & MaskPrecision)
        SetPrecision(other.m_precision);
    if (mask & MaskUnits)
        SetUnits(other.m_units);
    if (mask & MaskTextPosition)
        SetTextPosition(other.m_textPosition);
}

bool CDsBase::Equals(const CDsBase& other, int mask) const
{
    if ((mask & MaskPrecision) && m_precision != other.m_precision)
        return false;
    if ((mask & MaskUnits) && m_units != other.m_units)
        return false;
    if ((mask & MaskTextPosition) && m_textPosition != other.m_textPosition)
        return false;
    return true;
}

CDsBase* AssignDimensionStyle(CDsBase* pCurrent, const CDsBase& style, int mask)
{
    // MaskAll is -1 and so includes the replace bit: it deletes and clones instead of copying
    // field by field. The caller must keep the returned pointer, as the old one may be gone.
    if ((mask & CDsBase::MaskReplace) || pCurrent == nullptr) {
        delete pCurrent;
        return static_cast<CDsBase*>(style.Clone());
    }
    pCurrent->CopyFrom(style, mask);
    return pCurrent;
}
