/*
 * Builds a size from explicit measurements or a printer paper code, loading resource names on the
 * way, and archives it.
 */
#include "model/document/PageSize.h"

#include <Common/FF.h>
#include <Common/Printer.h>

IMPLEMENT_SERIAL(CPageSize, CObject, 10)

namespace {

CString PageSizeText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// CObject cannot be copied, so its part is default-constructed and the assignment does the rest.
CPageSize::CPageSize(const CPageSize& other) : CObject()
{
    *this = other;
}

CPageSize& CPageSize::operator=(const CPageSize& other)
{
    m_strName = other.m_strName;
    m_size = other.m_size;
    m_nFlag = other.m_nFlag;
    return *this;
}

CPageSize::CPageSize(const CString& name, int width, int height, int flag)
    : m_strName(name), m_size(width, height), m_nFlag(flag)
{
}

CPageSize::CPageSize(UINT nameId, int width, int height, int flag) : CPageSize(PageSizeText(nameId), width, height, flag)
{
}

CPageSize::CPageSize(UINT nameId, int paperCode, int flag)
    : m_strName(PageSizeText(nameId)), m_size(QCPrinter::GetPaperSizeFor(paperCode, 1000.0)), m_nFlag(flag)
{
}

// CPageSizes::Serialize counts on an entry taking at least 14 bytes, so its kSmallestEntry has to
// follow a change to these fields.
void CPageSize::Serialize(CArchive& ar)
{
    int schema = 11;
    QCFF::SerializeSchema(ar, schema);
    QCFF::Serialize(ar, m_strName);
    QCFF::Serialize(ar, static_cast<SIZE&>(m_size));
    QCFF::SerializeAsByte(ar, m_nFlag);
}
