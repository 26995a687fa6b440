/*
 * Holds one counted reference to a bitmap and manages it through SetBitmap, Clone and the
 * destructor, while the table changes m_count from outside.
 */
#include "model/bitmaps/BitmapTableEntry.h"

#include "model/bitmaps/LockedLTB.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(CBitmapTableEntry, CObject, 1)

CBitmapTableEntry::~CBitmapTableEntry()
{
    SetBitmap(nullptr);
}

void CBitmapTableEntry::SetBitmap(LockedLTB* bitmap)
{
    if (m_bitmap)
        m_bitmap->Release();
    m_bitmap = bitmap;
}

CBitmapTableEntry* CBitmapTableEntry::Clone() const
{
    CBitmapTableEntry* copy = new CBitmapTableEntry(m_name);
    copy->m_flag = m_flag;
    if (m_bitmap) {
        // Both entries release the bitmap when they go, so the copy needs a reference of its own.
        m_bitmap->AddRef();
        copy->m_bitmap = m_bitmap;
    }
    return copy;
}

void CBitmapTableEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name;
        ar << m_count;
        // An entry never loaded is kept as an empty bitmap.
        LockedLTB empty;
        (m_bitmap ? static_cast<CObject*>(m_bitmap) : &empty)->Serialize(ar);
        return;
    }
    ar >> m_name;
    ar >> m_count;
    // A new bitmap is read into, since the old one may be shared with a clone.
    LockedLTB* bitmap = new LockedLTB;
    bitmap->AddRef();
    SetBitmap(bitmap);
    bitmap->Serialize(ar);
}
