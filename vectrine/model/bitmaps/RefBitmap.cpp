/*
 * Ties an object to a named entry of the process's bitmap table by a count. The constructors count
 * a name, the empty one included, SetName moves the count from the old name to the new, and pixels
 * are reached through the table by name.
 */
#include "model/bitmaps/RefBitmap.h"

#include "model/bitmaps/BitmapTable.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(CRefBitmap, CObject, 0)

CRefBitmap::CRefBitmap()
{
    CBitmapTable::Instance().AddRef(_T(""));
}

CRefBitmap::CRefBitmap(LPCTSTR name) : CRefBitmap()
{
    SetName(name);
}

CRefBitmap::CRefBitmap(const CRefBitmap& other) : CObject(), m_name(other.m_name)
{
    CBitmapTable::Instance().AddRef(m_name);
}

CRefBitmap& CRefBitmap::operator=(const CRefBitmap& other)
{
    Assign(other);
    return *this;
}

CRefBitmap::~CRefBitmap()
{
    // An exception leaving a destructor would end the program, so MFC exceptions are caught and
    // deleted here.
    try {
        CBitmapTable::Instance().Release(m_name);
    } catch (CException* e) {
        e->Delete();
    }
}

void CRefBitmap::SetName(LPCTSTR name)
{
    CBitmapTable& table = CBitmapTable::Instance();
    table.Release(m_name);
    m_name = name ? name : _T("");
    table.AddRef(m_name);
}

void CRefBitmap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name;
        return;
    }
    // Read into a local, since SetName still needs the old name in m_name to release it.
    CString name;
    ar >> name;
    SetName(name);
}

bool CRefBitmap::Load()
{
    CBitmapTable& table = CBitmapTable::Instance();
    if (!m_name.IsEmpty() && !table.Load(m_name)) {
        table.Release(m_name);
        m_name.Empty();
    }
    return true;
}

void CRefBitmap::Unload()
{
    CBitmapTable::Instance().Unload(m_name);
}

Kernel::CBaseBitmap* CRefBitmap::GetBitmap() const
{
    return CBitmapTable::Instance().GetBitmap(m_name);
}
