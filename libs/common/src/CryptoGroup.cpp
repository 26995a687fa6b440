/*
 * Holds a group's member identities, without duplicates and in the order they were added, and
 * stores them with its own identity and label. Loading and storing run through the same sequence
 * of calls, so that sequence is the stored layout.
 */
#include "Common/CryptoGroup.h"
#include "Common/CryptoGroup_AppParent.h"

#include "Common/FF.h"

#include <afx.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(QCCryptoGroup, QCCryptoObject)
IMPLEMENT_DYNAMIC(QCCryptoGroup_AppParent, QCCryptoGroup)

namespace {

constexpr int kSchema = 10;
// An identity takes 16 bytes; more members than the bytes left could hold
// is a damaged count.
constexpr ULONGLONG kIDBytes = 16;

} // namespace

QCCryptoGroup::~QCCryptoGroup() = default;

void QCCryptoGroup::AddMember(const QCCryptoID& id)
{
    if (!HasMember(id))
        m_members.push_back(id);
}

bool QCCryptoGroup::HasMember(const QCCryptoID& id) const
{
    return std::find(m_members.begin(), m_members.end(), id) != m_members.end();
}

void QCCryptoGroup::Serialize(CArchive& ar)
{
    // With the lowest and current schema equal, a load accepts just this one.
    QCFF::SerializeSchema(ar, kSchema, kSchema);
    QCCryptoID id = GetID();
    id.Serialize(ar);
    CString label = GetLabel();
    QCFF::Serialize(ar, label);
    DWORD count = static_cast<DWORD>(m_members.size());
    QCFF::SerializeAsDWord(ar, count);
    if (ar.IsStoring()) {
        for (QCCryptoID member : m_members)
            member.Serialize(ar);
        return;
    }
    // With 40 bytes left, 40 / 16 allows two members, so a count of 3 is refused before the loop
    // starts.
    if (count > ar.GetAvailableBound() / kIDBytes)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<QCCryptoID> members;
    for (DWORD i = 0; i < count; ++i) {
        QCCryptoID member;
        member.Serialize(ar);
        if (std::find(members.begin(), members.end(), member) == members.end())
            members.push_back(member);
    }
    // The group changes only after everything was read, so an exception leaves it as it was.
    SetID(id);
    SetLabel(label);
    m_members.swap(members);
}

QCCryptoGroup_AppParent::~QCCryptoGroup_AppParent() = default;
