#include "Story/FontMap.h"

#include <Common/FF.h>

namespace Story {

namespace {

// A face name longer than this is not one.
constexpr int kMaxFace = 256;
// More entries than there are faces on any system is damage.
constexpr DWORD kMaxEntries = 4096;

} // namespace

void CFontMap::SetSubstitute(LPCTSTR face, LPCTSTR substitute)
{
    const CString name(face ? face : L"");
    if (name.IsEmpty())
        return;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first.CompareNoCase(name) == 0) {
            if (substitute == nullptr || *substitute == 0)
                m_entries.erase(it);
            else
                it->second = substitute;
            return;
        }
    }
    if (substitute != nullptr && *substitute != 0)
        m_entries.emplace_back(name, substitute);
}

CString CFontMap::Map(LPCTSTR face) const
{
    for (const auto& [from, to] : m_entries)
        if (from.CompareNoCase(face) == 0)
            return to;
    return face;
}

void CFontMap::RemoveFontsAvailable(std::vector<CString>& faces, const std::function<bool(LPCTSTR)>& isInstalled) const
{
    std::erase_if(faces, [&](const CString& face) {
        if (isInstalled(face))
            return true;
        const CString substitute = Map(face);
        return substitute.CompareNoCase(face) != 0 && !substitute.IsEmpty() && isInstalled(substitute);
    });
}

CString CFontMap::ToText() const
{
    CString text;
    for (const auto& [from, to] : m_entries) {
        if (!text.IsEmpty())
            text += L';';
        text += from + L'=' + to;
    }
    return text;
}

void CFontMap::FromText(const CString& text)
{
    m_entries.clear();
    int start = 0;
    while (start <= text.GetLength()) {
        int end = text.Find(L';', start);
        if (end < 0)
            end = text.GetLength();
        const CString pair = text.Mid(start, end - start);
        const int equals = pair.Find(L'=');
        if (equals > 0 && equals < pair.GetLength() - 1)
            SetSubstitute(pair.Left(equals), pair.Mid(equals + 1));
        start = end + 1;
    }
}

void CFontMap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DWORD count = static_cast<DWORD>(m_entries.size());
        QCFF::SerializeAsDWord(ar, count);
        for (auto& [from, to] : m_entries) {
            QCFF::Serialize(ar, from);
            QCFF::Serialize(ar, to);
        }
        return;
    }
    DWORD count = 0;
    QCFF::SerializeAsDWord(ar, count);
    if (count > kMaxEntries)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::vector<std::pair<CString, CString>> read;
    for (DWORD i = 0; i < count; ++i) {
        CString from, to;
        QCFF::Serialize(ar, from);
        QCFF::Serialize(ar, to);
        if (from.IsEmpty() || to.IsEmpty() || from.GetLength() > kMaxFace || to.GetLength() > kMaxFace)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        read.emplace_back(from, to);
    }
    m_entries.swap(read);
}

} // namespace Story
