#include "model/tables/gallery/StyleItem.h"

#include "model/bitmaps/LockedLTB.h"

#include <Kernel/ArchiveMaps.h>

namespace {

// A read in a session of the pointer maps, closed also when it fails.
class CMapsSession
{
public:
    explicit CMapsSession(CArchive& ar) : m_ar(ar) { Persist::CArchiveMaps::Instance().OpenArchive(ar); }
    ~CMapsSession() { Persist::CArchiveMaps::Instance().CloseArchive(m_ar); }
    CMapsSession(const CMapsSession&) = delete;
    CMapsSession& operator=(const CMapsSession&) = delete;

private:
    CArchive& m_ar;
};

// Only their stored form is read: nothing of the program writes them.
void RefuseStoring(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly, ar.m_strFileName);
}

} // namespace

IMPLEMENT_DYNAMIC(CGalleryItem, CObject)
IMPLEMENT_SERIAL(CStyleItem, CGalleryItem, 1)

void CGalleryItem::Serialize(CArchive& ar)
{
    RefuseStoring(ar);
    CMapsSession session(ar);
    DWORD unused = 0;
    ar >> unused;
    Kernel::CRefCount::Serialize(ar);
    ar >> m_name;
}

CStyleItem::CStyleItem() = default;

CStyleItem::~CStyleItem() = default;

void CStyleItem::Serialize(CArchive& ar)
{
    RefuseStoring(ar);
    CMapsSession session(ar);
    DWORD unused = 0;
    ar >> unused;
    CGalleryItem::Serialize(ar);
    m_effects.Serialize(ar);
    ar >> m_flag;
    ar >> m_value;
    // Only a picture of the expected class is made by name here.
    CObject* pObject = ar.ReadObject(RUNTIME_CLASS(LockedLTB));
    m_bitmap = static_cast<LockedLTB*>(pObject);
}
