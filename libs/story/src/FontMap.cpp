/*
 * Maps font faces to ordered lists of substitutes, comparing faces without regard to case. An
 * entry keeps its substitutes as one string joined by line feeds; the list methods join and split
 * it, and SetSubstitute stores it whole. The map can be written as a short text, to an archive or
 * as a file's text. Reading an archive or file text fills a separate list and swaps it in only
 * once everything is accepted, while FromText clears the map first and skips pairs it cannot use.
 */
#include "Story/FontMap.h"

#include <Common/FF.h>

#include <vntext.h>

#include <algorithm>

namespace Story {

namespace {

// A face name longer than this is not one.
constexpr int kMaxFace = 256;
// A face's substitutes, on lines of their own.
constexpr int kMaxList = 64 * (kMaxFace + 1);
// More entries than there are faces on any system is damage.
constexpr DWORD kMaxEntries = 4096;

// The faces of a stored substitute text, one to a line.
std::vector<CString> SplitFaces(const CString& text)
{
    std::vector<CString> faces;
    int start = 0;
    // Empty pieces are dropped, so "A\n\nB" gives A and B. Stepping to end + 1 passes the line
    // feed and ends the loop after the last face.
    while (start < text.GetLength()) {
        int end = text.Find(L'\n', start);
        if (end < 0)
            end = text.GetLength();
        CString face = text.Mid(start, end - start);
        if (!face.IsEmpty())
            faces.push_back(face);
        start = end + 1;
    }
    return faces;
}

} // namespace

void CFontMap::SetSubstitutes(LPCTSTR face, const std::vector<CString>& substitutes)
{
    CString joined;
    std::vector<CString> kept;
    for (const CString& substitute : substitutes) {
        // A name holding a line feed would read back as two faces, so it is left out. Of names
        // differing only in case, the first is kept.
        if (substitute.IsEmpty() || substitute.Find(L'\n') >= 0)
            continue;
        if (std::any_of(kept.begin(), kept.end(), [&](const CString& k) { return k.CompareNoCase(substitute) == 0; }))
            continue;
        kept.push_back(substitute);
        if (!joined.IsEmpty())
            joined += L'\n';
        joined += substitute;
    }
    // If nothing was kept the text is empty, which removes the face's entry.
    SetSubstitute(face, joined);
}

std::vector<CString> CFontMap::GetSubstitutes(LPCTSTR face) const
{
    for (const auto& [from, to] : m_entries)
        if (from.CompareNoCase(face) == 0)
            return SplitFaces(to);
    return {};
}

std::vector<CString> CFontMap::GetFaces() const
{
    std::vector<CString> faces;
    for (const auto& entry : m_entries)
        faces.push_back(entry.first);
    return faces;
}

void CFontMap::SetSubstitute(LPCTSTR face, LPCTSTR substitute)
{
    const CString name(face ? face : L"");
    if (name.IsEmpty())
        return;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // A match keeps its place in the order and the spelling it was first given; only the
        // substitutes change.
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
    const std::vector<CString> substitutes = GetSubstitutes(face);
    // The first substitute is the preferred one; a face without an entry maps to itself.
    return substitutes.empty() ? CString(face) : substitutes.front();
}

void CFontMap::RemoveFontsAvailable(std::vector<CString>& faces, const std::function<bool(LPCTSTR)>& isInstalled) const
{
    // Leaves only the faces that can't be shown: neither installed nor having an installed
    // substitute, wherever in the list that stands.
    std::erase_if(faces, [&](const CString& face) {
        if (isInstalled(face))
            return true;
        const std::vector<CString> substitutes = GetSubstitutes(face);
        return std::any_of(substitutes.begin(), substitutes.end(), [&](const CString& substitute) {
            // A substitute that names the face itself is no help, as the face was just found not
            // to be installed.
            return substitute.CompareNoCase(face) != 0 && isInstalled(substitute);
        });
    });
}

CString CFontMap::ToText() const
{
    CString text;
    for (const auto& [from, to] : m_entries) {
        if (!text.IsEmpty())
            text += L';';
        // Gives "A=B;C=D"; several substitutes of one face stay joined by line feeds after the
        // equals sign.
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
        // Both sides need at least one character: "=B" and "A=" are skipped. The first equals sign
        // divides the pair, so later ones belong to the substitute, and a face given twice keeps
        // the later value.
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
        // The joined text may reach 64 * 257 = 16448 characters, room for 64 faces of 256 with a
        // line feed each; the loop below then checks each face by itself.
        if (from.IsEmpty() || to.IsEmpty() || from.GetLength() > kMaxFace || to.GetLength() > kMaxList)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        for (const CString& face : SplitFaces(to))
            if (face.GetLength() > kMaxFace)
                AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        read.emplace_back(from, to);
    }
    // Reached only when every entry has passed, so an exception leaves the old map whole.
    m_entries.swap(read);
}

namespace {

constexpr char kFileHeader[] = "Vectrine font map 1";
// A font map file is small; more than this is no font map.
constexpr size_t kMaxFileBytes = 1 << 20;

// Refusing control characters also keeps out the tab and line feed that separate fields and lines
// in the file.
bool IsFaceName(const CString& face)
{
    if (face.IsEmpty() || face.GetLength() > kMaxFace)
        return false;
    for (int i = 0; i < face.GetLength(); ++i)
        if (face[i] < 0x20 || face[i] == 0x7f)
            return false;
    return true;
}

} // namespace

std::string CFontMap::ToFileText() const
{
    std::string text = kFileHeader;
    text += '\n';
    for (const auto& [from, to] : m_entries) {
        text += VnWideToUtf8(from.GetString());
        for (const CString& face : SplitFaces(to)) {
            text += '\t';
            text += VnWideToUtf8(face.GetString());
        }
        text += '\n';
    }
    return text;
}

bool CFontMap::FromFileText(const std::string& bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return false;
    CFontMap read;
    size_t start = 0;
    bool header = true;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // Lines may end in "\r\n" as well as "\n".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (header) {
            if (line != kFileHeader)
                return false;
            header = false;
            continue;
        }
        if (line.empty())
            continue;
        std::vector<CString> fields;
        size_t from = 0;
        // "A\tB\tC" gives the face A and the substitutes B and C. A doubled or trailing tab makes
        // an empty field, which refuses the whole file.
        while (true) {
            const size_t tab = line.find('\t', from);
            const std::string field = line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
            fields.emplace_back(VnUtf8ToWide(field).c_str());
            if (!IsFaceName(fields.back()))
                return false;
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        // A line needs a face and at least one substitute; the entry limit is tested before
        // adding, so the map can reach it but not pass it.
        if (fields.size() < 2 || read.GetCount() >= static_cast<int>(kMaxEntries))
            return false;
        const CString face = fields.front();
        fields.erase(fields.begin());
        // A face listed twice, even in another case, refuses the file instead of letting one line
        // win.
        if (!read.GetSubstitutes(face).empty())
            return false;
        read.SetSubstitutes(face, fields);
    }
    // Still set only when there was no line at all; a file with just the header is accepted and
    // empties the map.
    if (header)
        return false;
    m_entries.swap(read.m_entries);
    return true;
}

} // namespace Story
