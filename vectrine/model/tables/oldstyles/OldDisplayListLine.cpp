/*
 * Holds a display list and a name for a line style and carries them through copying and archiving.
 * The style owns its list: copying duplicates it, setting takes it over, and loading replaces it.
 */
#include "model/tables/oldstyles/OldDisplayListLine.h"

#include "model/tables/gallery/DisplayList.h"
#include "model/tables/oldstyles/StyleVersion.h"

IMPLEMENT_SERIAL(CLsDisplayList, CLsBase, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kDisplayListLineVersion = 12;

} // namespace

CLsDisplayList::CLsDisplayList() = default;

CLsDisplayList::~CLsDisplayList() = default;

CObjectWa* CLsDisplayList::CopyFrom(const CObjectWa* other)
{
    CLsBase::CopyFrom(other);
    if (const auto* style = dynamic_cast<const CLsDisplayList*>(other); style != nullptr && style != this) {
        m_pList.reset(style->m_pList ? new CDisplayList(*style->m_pList) : nullptr);
        m_name = style->m_name;
    }
    return this;
}

void CLsDisplayList::SetDisplayList(CDisplayList* pList)
{
    m_pList.reset(pList);
}

void CLsDisplayList::Serialize(CArchive& ar)
{
    const int version = SerializeStyleVersion(ar, kDisplayListLineVersion);
    CLsBase::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pList.get());
        if (version >= 12)
            ar << m_name;
        return;
    }
    m_pList.reset();
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CDisplayList));
    if (pObject != nullptr) {
        // The style deletes its list, so an object the archive does not report as unshared is
        // refused by throwing; otherwise two owners could delete it.
        if (!ar.IsUnsharedRead(pObject))
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        m_pList.reset(static_cast<CDisplayList*>(pObject));
    }
    // Emptied first, so loading data older than version 12 into a used style leaves no earlier
    // name behind.
    m_name.Empty();
    if (version >= 12)
        ar >> m_name;
}
