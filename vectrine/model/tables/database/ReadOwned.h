// Reading the database's lists: counts checked against what the archive can
// still hold, and objects that have one owner each.
#pragma once

#include <afx.h>

#include <memory>
#include <vector>

namespace DatabaseArchive {

// A stored count; a negative one, or one the bytes left cannot hold (each
// entry takes its object tag and schema at least), is damage.
DWORD ReadCount(CArchive& ar);

// An object the archive handed out before (a second reference in a damaged
// file) is refused: each field and record has one owner.
template <class T> void ReadOwned(CArchive& ar, std::vector<std::unique_ptr<T>>& owned)
{
    CObject* pObject = ar.ReadObject(T::GetThisClass());
    if (pObject == nullptr)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    for (const auto& held : owned)
        if (held.get() == pObject)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    owned.emplace_back(static_cast<T*>(pObject));
}

} // namespace DatabaseArchive
