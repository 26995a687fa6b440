/*
 * Keeps an owned list of named colour references, looked up by index or by name and stored as a
 * count followed by the objects. Colours handed in by callers are cloned, and a replacement list
 * is built aside and swapped in once complete.
 */
#include "model/colour/ColourTable.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(CColourTable, CObject, 1)

namespace {

// The least a stored colour takes: an object tag and two empty names.
constexpr ULONGLONG kSmallestOldColour = 4;

} // namespace

const CRefColour* CColourTable::GetAt(int n) const
{
    return n >= 0 && n < GetCount() ? m_colours[size_t(n)].get() : nullptr;
}

void CColourTable::Add(const CRefColour& colour)
{
    m_colours.emplace_back(colour.Clone());
}

int CColourTable::Find(LPCTSTR name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_colours[size_t(i)]->GetName() == name)
            return i;
    return -1;
}

COLORREF CColourTable::GetRGB(LPCTSTR name) const
{
    const int n = Find(name);
    // Zero is also what a real black gives, so a caller that must tell the two apart asks Find
    // first.
    return n < 0 ? 0 : m_colours[size_t(n)]->GetRGB();
}

void CColourTable::Assign(const CColourTable& other)
{
    if (&other == this)
        return;
    std::vector<std::unique_ptr<CRefColour>> copies;
    for (const auto& colour : other.m_colours)
        copies.emplace_back(colour->Clone());
    m_colours.swap(copies);
}

void CColourTable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(m_colours.size());
        for (const auto& colour : m_colours)
            ar.WriteObject(colour.get());
        return;
    }
    // The old colours go before anything is read, so a load that throws leaves the table empty.
    RemoveAll();
    const DWORD_PTR count = ar.ReadCount();
    // The count is held against what the archive can still supply: with a bound of 40, at most 40
    // / 4 = 10 colours pass.
    if (count > ar.GetAvailableBound() / kSmallestOldColour)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<std::unique_ptr<CRefColour>> read;
    for (DWORD_PTR i = 0; i < count; ++i) {
        auto* pColour = static_cast<CRefColour*>(ar.ReadObject(RUNTIME_CLASS(CRefColour)));
        if (pColour == nullptr)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // An object the archive handed out before stays its first owner's.
        read.emplace_back(pColour->AdoptFromArchive() ? pColour : pColour->Clone());
    }
    m_colours.swap(read);
}
