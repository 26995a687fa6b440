/*
 * Loads, edits and saves one section, which in the stream is a size, a count, a table of id and
 * offset pairs, and then the values. Offsets count from the section's start, so reading and
 * writing both note that position first. The section owns its properties through a list of raw
 * pointers. The dictionary is kept apart in m_names and m_strSectionName, while an empty property
 * with id 0 in the list marks its place among the values. Writing fills in the table and the size
 * last, once the positions are known.
 */
#include "model/file/PropertySection.h"

#include "model/file/Property.h"
#include "model/file/PropertyStream.h"

#include <vntext.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CPropertySection, CObject)

using namespace PropertyStream;

namespace {

constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxNameChars = 256;

} // namespace

CPropertySection::CPropertySection(REFGUID fmtid) : m_fmtid(fmtid) {}

// CObList does not delete the objects its pointers refer to, so they are freed here.
CPropertySection::~CPropertySection()
{
    RemoveAll();
}

void CPropertySection::RemoveAll()
{
    while (!m_properties.IsEmpty())
        delete m_properties.RemoveHead();
    m_names.RemoveAll();
    m_strSectionName.Empty();
}

// A linear search: if a stream listed an id twice, the earlier property is found. The section
// keeps ownership of the result, and the next ReadFromStream deletes it.
CProperty* CPropertySection::GetProperty(DWORD dwID) const
{
    for (POSITION pos = m_properties.GetHeadPosition(); pos != nullptr;) {
        auto* pProperty = static_cast<CProperty*>(m_properties.GetNext(pos));
        if (pProperty->GetID() == dwID)
            return pProperty;
    }
    return nullptr;
}

const void* CPropertySection::GetValue(DWORD dwID, DWORD* pcbValue) const
{
    if (const CProperty* pProperty = GetProperty(dwID))
        return pProperty->Get(pcbValue);
    if (pcbValue != nullptr)
        *pcbValue = 0;
    return nullptr;
}

BOOL CPropertySection::SetProperty(DWORD dwID, const void* pValue, DWORD dwType)
{
    if (CProperty* pProperty = GetProperty(dwID))
        return pProperty->Set(pValue, dwType);
    // The new property joins the list only after Set succeeds, so a refused value leaves no empty
    // entry behind.
    auto* pProperty = new CProperty(dwID, nullptr, VT_EMPTY);
    if (!pProperty->Set(pValue, dwType)) {
        delete pProperty;
        return FALSE;
    }
    m_properties.AddTail(pProperty);
    return TRUE;
}

BOOL CPropertySection::ReadFromStream(IStream* pStream)
{
    RemoveAll();
    ULONGLONG nStart = 0;
    DWORD dwSize = 0;
    DWORD dwCount = 0;
    ULONGLONG nRemaining = 0;
    // A table entry takes 8 bytes: with 20 bytes left, a count of 2 passes and 3 is refused. This
    // also bounds the vector allocated below.
    if (!Tell(pStream, nStart) || !ReadDword(pStream, dwSize) || !ReadDword(pStream, dwCount)
        || !Remaining(pStream, nRemaining) || dwCount > nRemaining / 8)
        return FALSE;
    m_dwSize = dwSize;
    m_dwCount = dwCount;
    // Read the whole table first: the properties it points at lie anywhere.
    std::vector<std::pair<DWORD, DWORD>> table(dwCount);
    for (auto& [dwID, dwOffset] : table)
        if (!ReadDword(pStream, dwID) || !ReadDword(pStream, dwOffset))
            return FALSE;
    for (const auto& [dwID, dwOffset] : table) {
        if (!SeekTo(pStream, nStart + dwOffset))
            return FALSE;
        if (dwID == 0) {
            if (!ReadDictionary(pStream))
                return FALSE;
            // The names are already in m_names; this empty property keeps the dictionary's place
            // in the order and stops WriteToStream from adding another.
            if (GetProperty(0) == nullptr)
                m_properties.AddTail(new CProperty(0, nullptr, VT_EMPTY));
            continue;
        }
        auto* pProperty = new CProperty(dwID, nullptr, VT_EMPTY);
        if (!pProperty->ReadFromStream(pStream)) {
            delete pProperty;
            return FALSE;
        }
        m_properties.AddTail(pProperty);
    }
    return TRUE;
}

BOOL CPropertySection::ReadDictionary(IStream* pStream)
{
    DWORD dwEntries = 0;
    ULONGLONG nRemaining = 0;
    if (!ReadDword(pStream, dwEntries) || !Remaining(pStream, nRemaining) || dwEntries > nRemaining / 8)
        return FALSE;
    for (DWORD i = 0; i < dwEntries; ++i) {
        DWORD dwID = 0;
        DWORD dwLength = 0;
        if (!ReadDword(pStream, dwID) || !ReadDword(pStream, dwLength) || !Remaining(pStream, nRemaining)
            || dwLength > nRemaining)
            return FALSE;
        std::string bytes(dwLength, '\0');
        if (!ReadBytes(pStream, bytes.data(), dwLength))
            return FALSE;
        // The stored length may count the zero: "Name" with length 5 is cut at index 4. Without a
        // zero, find gives npos and min keeps the whole string.
        bytes.resize(std::min(bytes.find('\0'), bytes.size()));
        std::wstring name = VnAnsiToWide(bytes);
        if (name.size() > kMaxNameChars)
            name.resize(kMaxNameChars);
        // Only a leading entry with id 0 gives the section name; an id 0 further down goes into
        // m_names like the rest.
        if (i == 0 && dwID == 0)
            m_strSectionName = name.c_str();
        else
            m_names[dwID] = name.c_str();
    }
    return TRUE;
}

BOOL CPropertySection::WriteDictionary(IStream* pStream) const
{
    // The section name first, then the names by id so that a set writes the same bytes each time.
    std::vector<std::pair<DWORD, CString>> entries;
    entries.emplace_back(0, m_strSectionName);
    std::map<DWORD, CString> sorted;
    for (POSITION pos = m_names.GetStartPosition(); pos != nullptr;) {
        DWORD dwID = 0;
        CString strName;
        m_names.GetNextAssoc(pos, dwID, strName);
        sorted[dwID] = strName;
    }
    entries.insert(entries.end(), sorted.begin(), sorted.end());
    if (!WriteDword(pStream, static_cast<DWORD>(entries.size())))
        return FALSE;
    for (const auto& [dwID, strName] : entries) {
        std::string bytes = VnWideToAnsi(std::wstring_view(strName.GetString(), strName.GetLength()));
        if (bytes.size() > kMaxNameBytes - 1)
            bytes.resize(kMaxNameBytes - 1);
        // Added after the cut to 254 bytes, so the zero always fits. The length written below
        // counts it: 5 for "Name".
        bytes.push_back('\0');
        if (!WriteDword(pStream, dwID) || !WriteDword(pStream, static_cast<DWORD>(bytes.size()))
            || !WriteBytes(pStream, bytes.data(), static_cast<ULONG>(bytes.size())))
            return FALSE;
    }
    return TRUE;
}

BOOL CPropertySection::WriteToStream(IStream* pStream)
{
    // This must come before the count is taken, or the table would be one entry short.
    if (GetProperty(0) == nullptr)
        m_properties.AddTail(new CProperty(0, nullptr, VT_EMPTY));
    m_dwCount = static_cast<DWORD>(m_properties.GetCount());
    ULONGLONG nStart = 0;
    if (!Tell(pStream, nStart) || !WriteDword(pStream, 0) || !WriteDword(pStream, m_dwCount))
        return FALSE;
    const ULONGLONG nTable = nStart + 8;
    for (DWORD i = 0; i < m_dwCount; ++i)
        if (!WriteDword(pStream, 0) || !WriteDword(pStream, 0))
            return FALSE;
    DWORD i = 0;
    for (POSITION pos = m_properties.GetHeadPosition(); pos != nullptr; ++i) {
        auto* pProperty = static_cast<CProperty*>(m_properties.GetNext(pos));
        ULONGLONG nAt = 0;
        if (!Tell(pStream, nAt))
            return FALSE;
        const BOOL bWritten = pProperty->GetID() == 0 ? WriteDictionary(pStream) : pProperty->WriteToStream(pStream);
        ULONGLONG nEnd = 0;
        // Go back to fill in entry i, then return to the end of the value; without the last seek
        // the next value would overwrite the table. With nStart 48 the table begins at 56 and
        // entry 2 at 72.
        if (!bWritten || !Tell(pStream, nEnd) || !SeekTo(pStream, nTable + 8ULL * i)
            || !WriteDword(pStream, pProperty->GetID()) || !WriteDword(pStream, static_cast<DWORD>(nAt - nStart))
            || !SeekTo(pStream, nEnd))
            return FALSE;
    }
    ULONGLONG nEnd = 0;
    if (!Tell(pStream, nEnd))
        return FALSE;
    // The size includes its own field and the count: a section from 48 to 248 has size 200.
    m_dwSize = static_cast<DWORD>(nEnd - nStart);
    return SeekTo(pStream, nStart) && WriteDword(pStream, m_dwSize) && WriteDword(pStream, m_dwCount)
        && SeekTo(pStream, nEnd);
}
