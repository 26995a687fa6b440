/*
 * Stores the older document set-up through one field sequence for reading and writing, and names
 * its settings key by whether editing is in place.
 */
#include "model/tables/oldstyles/DocStyle.h"

#include <Common/FF.h>

IMPLEMENT_SERIAL(CDocStyle, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kDocStyleSchema = 11;

} // namespace

CString CDocStyle::GetKeyName() const
{
    return m_inPlace ? L"Document Preferences In-Place" : L"Document Preferences";
}

void CDocStyle::Serialize(CArchive& ar)
{
    QCFF::SerializeSchema(ar, 1, kDocStyleSchema);
    QCFF::SerializeAsBool(ar, m_inPlace);
    // Kept as a 16-bit word, so higher layout bits are not stored.
    QCFF::SerializeAsWord(ar, m_pageLayout);
    QCFF::Serialize(ar, static_cast<SIZE&>(m_sheet));
    // The file has left, top, right, bottom, not the order of the members.
    QCFF::Serialize(ar, m_left);
    QCFF::Serialize(ar, m_top);
    QCFF::Serialize(ar, m_right);
    QCFF::Serialize(ar, m_bottom);
}
