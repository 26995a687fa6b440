/*
 * Holds chains by raw pointer in an MFC object array and does the owning by hand: a chain passed
 * in belongs to the table, which deletes it when it is replaced, removed or cleared. Loading
 * accepts the array with or without a schema in front, gathers the new chains under unique_ptr,
 * and gives up the old ones only when the whole array has been read.
 */
#include "model/tables/gallery/DisplayListTable.h"

#include <Common/FF.h>
#include <QuarnGDI/lines/Chain.h>

#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CDisplayListTable, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kDisplayListTableSchema = 10;
// The earliest release wrote the array without a schema of its own.
constexpr UINT kEarliestObjectSchema = 1;
// The least a stored chain takes: its object tag.
constexpr ULONGLONG kSmallestChain = 2;

} // namespace

CDisplayListTable::CDisplayListTable(LPCTSTR name) : CConfigurableFromFile(name ? name : L"") {}

CDisplayListTable::~CDisplayListTable() { RemoveAll(); }

bool CDisplayListTable::ListFiles(CStringList& names)
{
    return CConfigurableFromFile::ListFiles(names, L"DisplayListsDir") != FALSE;
}

// The chain stays the table's, so the pointer is good only until that entry is replaced or
// removed.
QuarnGDI::CChain* CDisplayListTable::GetAt(int n) const
{
    return n >= 0 && n < GetCount() ? static_cast<QuarnGDI::CChain*>(m_chains[n]) : nullptr;
}

void CDisplayListTable::Add(QuarnGDI::CChain* pChain)
{
    if (pChain != nullptr)
        m_chains.Add(pChain);
}

void CDisplayListTable::SetAt(int n, QuarnGDI::CChain* pChain)
{
    if (pChain == nullptr || n < 0 || n >= GetCount()) {
        // Ownership passed with the call, so a chain that finds no place is deleted here; the
        // caller must not use it afterwards.
        delete pChain;
        return;
    }
    delete static_cast<QuarnGDI::CChain*>(m_chains[n]);
    m_chains[n] = pChain;
}

void CDisplayListTable::RemoveAt(int n)
{
    if (n < 0 || n >= GetCount())
        return;
    delete static_cast<QuarnGDI::CChain*>(m_chains[n]);
    m_chains.RemoveAt(n);
}

void CDisplayListTable::RemoveAll()
{
    // CObArray frees only its pointers, never the objects they point to.
    for (INT_PTR i = 0; i < m_chains.GetSize(); ++i)
        delete static_cast<QuarnGDI::CChain*>(m_chains[i]);
    m_chains.RemoveAll();
}

void CDisplayListTable::Serialize(CArchive& ar)
{
    // The object schema can be asked for only while loading, and once per object, hence the order
    // of the two tests. The earliest layout goes straight to the chains, as reading a schema would
    // swallow the start of the array.
    if (ar.IsLoading() && ar.GetObjectSchema() == kEarliestObjectSchema) {
        SerializeChains(ar);
        return;
    }
    QCFF::SerializeSchema(ar, kDisplayListTableSchema, kDisplayListTableSchema);
    SerializeChains(ar);
}

void CDisplayListTable::SerializeChains(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(m_chains.GetSize());
        for (INT_PTR i = 0; i < m_chains.GetSize(); ++i)
            ar.WriteObject(m_chains[i]);
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    // Tested before anything is read: with a bound of 10 bytes, at most 5 chains are believed.
    if (count > ar.GetAvailableBound() / kSmallestChain)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<std::unique_ptr<QuarnGDI::CChain>> chains;
    for (DWORD_PTR i = 0; i < count; ++i) {
        // ReadObject throws when the stored object is not a chain, which is what makes the
        // static_cast valid.
        auto* pChain = static_cast<QuarnGDI::CChain*>(ar.ReadObject(QuarnGDI::CChain::GetThisClass()));
        if (pChain == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // A chain named twice in a damaged stream is held as a copy the
        // second time, so that no chain has two owners.
        chains.emplace_back(pChain->AdoptFromArchive() ? pChain : pChain->Clone());
    }
    // Nothing is read from here on, so a damaged stream has already thrown with the old chains
    // still in place.
    RemoveAll();
    for (auto& chain : chains)
        m_chains.Add(chain.release());
}
