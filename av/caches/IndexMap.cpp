/*
 * Maps a media path to the names of its video and audio index files and the time they were last
 * asked for. Validate keeps an entry only while both indexes exist and are no older than the
 * media. Serialize writes a schema number of its own ahead of the entries, which decides the
 * fields read back.
 */
#include "caches/IndexMap.h"

#include <Common/FF.h>

namespace QuarnAV {

IMPLEMENT_SERIAL(CIndexMap, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int MapSchema = 2;

} // namespace

CString CIndexMap::GetIndex(LPCWSTR path, bool video)
{
    auto it = path ? m_entries.find(path) : m_entries.end();
    if (it == m_entries.end())
        return CString();
    // Asking for either index stamps the whole entry, in UTC.
    SYSTEMTIME now {};
    ::GetSystemTime(&now);
    ::SystemTimeToFileTime(&now, &it->second.lastUse);
    return video ? it->second.video : it->second.audio;
}

void CIndexMap::SetIndexes(LPCWSTR path, LPCWSTR video, LPCWSTR audio)
{
    if (!path)
        return;
    Entry& entry = m_entries[path];
    entry.video = video ? video : L"";
    entry.audio = audio ? audio : L"";
    // Replacing the names also clears the stamp, which stays zero until GetIndex is called.
    entry.lastUse = FILETIME {};
}

const CIndexMap::Entry* CIndexMap::Find(LPCWSTR path) const
{
    // Unlike GetIndex, this leaves the time of last use alone.
    auto it = path ? m_entries.find(path) : m_entries.end();
    return it == m_entries.end() ? nullptr : &it->second;
}

bool CIndexMap::GetFileLastWriteTime(LPCWSTR path, FILETIME& time)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!path || !::GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return false;
    time = data.ftLastWriteTime;
    return true;
}

bool CIndexMap::ValidIndex(LPCWSTR path, const CString& index)
{
    FILETIME indexTime {}, mediaTime {};
    if (index.IsEmpty() || !GetFileLastWriteTime(index, indexTime) || !GetFileLastWriteTime(path, mediaTime))
        return false;
    // Equal times count as valid.
    return ::CompareFileTime(&indexTime, &mediaTime) >= 0;
}

void CIndexMap::Validate()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool valid = ValidIndex(it->first.c_str(), it->second.video)
                           && ValidIndex(it->first.c_str(), it->second.audio);
        // Erasing yields the next entry, so the walk goes on without touching the removed one.
        it = valid ? std::next(it) : m_entries.erase(it);
    }
}

void CIndexMap::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        QCFF::SerializeSchema(ar, MapSchema, MapSchema);
        ar << DWORD(m_entries.size());
        for (const auto& [path, entry] : m_entries) {
            ar << CString(path.c_str()) << entry.video << entry.audio;
            ar << entry.lastUse.dwHighDateTime << entry.lastUse.dwLowDateTime;
        }
        return;
    }
    // MFC gives the object's schema only once per load, so it is kept.
    m_loadedSchema = ar.GetObjectSchema();
    m_entries.clear();
    const int schema = QCFF::SerializeSchema(ar, 1, MapSchema);
    DWORD count = 0;
    ar >> count;
    for (DWORD i = 0; i < count; ++i) {
        CString path;
        Entry entry;
        ar >> path >> entry.video;
        // Schema 1 entries hold no audio name; it stays empty for them, and reading one would
        // shift every later field.
        if (schema >= 2)
            ar >> entry.audio;
        // The high half comes first, as in storing.
        ar >> entry.lastUse.dwHighDateTime >> entry.lastUse.dwLowDateTime;
        m_entries[std::wstring(path.GetString())] = entry;
    }
}

} // namespace QuarnAV
