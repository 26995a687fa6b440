/*
 * Archives the part common to every record: a schema, then the two tree ids.
 */
#include "records/Rec/Record.h"

#include "engine/archive/PersistRef.h"

#include <afx.h>

namespace QuarnAV::Rec {

void CRecord::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kRecordSchema);
    if (ar.IsStoring())
        ar << m_treeID << m_childTreeID;
    else
        ar >> m_treeID >> m_childTreeID;
}

} // namespace QuarnAV::Rec
