/*
 * Builds, compares and stores the transparency attribute of a title run, leaving the work to the
 * fill-and-rectangle member it wraps.
 */
#include "effects/text/TextTransAtt.h"

#include "engine/archive/PersistRef.h"

#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

namespace QuarnAV {

// The run-time class macros name the base without its namespace.
using Story::CAtt;
// VERSIONABLE_SCHEMA makes MFC pass an object of another schema on to Serialize rather than refuse
// it during loading.
IMPLEMENT_SERIAL(CTextTransAtt, CAtt, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr LONG kTextTransAttSchema = 10;

} // namespace

CTextTransAtt::CTextTransAtt() : m_trans(QuarnGDI::CTransparencyNone()) {}

CTextTransAtt::CTextTransAtt(BYTE level) : m_trans(QuarnGDI::CTransparencyFlat(level)) {}

CTextTransAtt::CTextTransAtt(const QuarnGDI::CFill& transparency) : m_trans(transparency) {}

CTextTransAtt::CTextTransAtt(const CTextTransAtt& other) : Story::CAtt(), m_trans(other.m_trans) {}

bool CTextTransAtt::IsEqual(const Story::CAtt& other) const
{
    // The pointer cast gives null for another attribute type, so such a pair compares unequal
    // instead of throwing.
    const auto* trans = dynamic_cast<const CTextTransAtt*>(&other);
    return trans && m_trans == trans->m_trans;
}

void CTextTransAtt::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kTextTransAttSchema);
    Story::CAtt::Serialize(ar);
    m_trans.Serialize(ar);
}

} // namespace QuarnAV
