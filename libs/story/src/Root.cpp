#include "Story/Root.h"

#include <Common/FF.h>

namespace Story {

IMPLEMENT_DYNAMIC(CRoot, CObject)

namespace {

constexpr int kRootSchema = 10;

} // namespace

CRoot::CRoot(CFactory* pFactory, const CUnit& unit) : m_pFactory(pFactory), m_unit(unit) {}

CRoot::~CRoot() = default;

void CRoot::Init()
{
    ClearCurrentLayout();
}

void CRoot::SerializeMain(CArchive& ar, int type)
{
    if (type != TypeMain)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    QCFF::SerializeSchema(ar, kRootSchema, kRootSchema);
    // The unit the stories were measured in; a root reads stories in its own.
    int unitsPerInch = m_unit.GetUnitsPerInch();
    QCFF::Serialize(ar, unitsPerInch);
    if (ar.IsLoading() && unitsPerInch <= 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Stories arrive with the text objects; a file that holds some is one
    // this engine cannot read yet, and says so as a newer file would.
    DWORD stories = static_cast<DWORD>(GetStoryCount());
    QCFF::SerializeAsDWord(ar, stories);
    if (ar.IsLoading() && stories != 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
}

} // namespace Story
