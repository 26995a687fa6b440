/*
 * Draws, hit-tests and archives the hints in list order, handing the work on a single hint to
 * CPageHint.
 */
#include "model/document/PageHints.h"

void CPageHints::Render(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags) const
{
    if (!(drawFlags & kDrawHints))
        return;
    for (const Kernel::CPtr<CPageHint>& hint : m_hints)
        hint->Render(stack);
}

int CPageHints::HitTest(const CPoint& point, const CSize& iconSize) const
{
    // Where icons overlap, the lowest index wins.
    for (int i = 0; i < GetCount(); ++i)
        if (m_hints[i]->HitTest(point, iconSize))
            return i;
    return -1;
}

void CPageHints::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_hints.size());
        for (const Kernel::CPtr<CPageHint>& hint : m_hints)
            ar << hint.Get();
        return;
    }
    DWORD count = 0;
    ar >> count;
    // Each hint takes at least a class tag: a count beyond the bytes left
    // is no list of hints.
    if (count > ar.GetAvailableBound() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    // Filled apart from m_hints, so an exception part way leaves the old list whole.
    std::vector<Kernel::CPtr<CPageHint>> hints;
    hints.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        // ReadObject throws for an object of another class, which the cast below relies on, but it
        // returns null for a stored null pointer.
        CObject* read = ar.ReadObject(RUNTIME_CLASS(CPageHint));
        if (!read)
            AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
        hints.emplace_back(static_cast<CPageHint*>(read));
    }
    m_hints.swap(hints);
}
