// The MPEG index cache's map of indexed files ("MpegIndex.map"): for each media
// file (by its exact path) the index files the MPEG parser library reads when
// the file is opened for video and for audio, and when the entry was last
// looked up. Stored by MFC's object writing under the name "CIndexMap"; the
// indexer program writes the same form through this class.
#pragma once

#include <afx.h>

#include <map>
#include <string>

namespace QuarnAV {

class CIndexMap : public CObject
{
    DECLARE_SERIAL(CIndexMap)

public:
    struct Entry {
        CString video;
        CString audio;
        FILETIME lastUse {};
    };

    CIndexMap() = default;
    ~CIndexMap() override = default;

    // The index file for the media file (empty when it has none); a found entry
    // is stamped with the time of this lookup.
    CString GetIndex(LPCWSTR path, bool video);
    // Adds or replaces the entry, its last use 0.
    void SetIndexes(LPCWSTR path, LPCWSTR video, LPCWSTR audio);
    // Drops every entry whose index files are missing or older than its media file.
    void Validate();
    void RemoveAll() { m_entries.clear(); }
    size_t GetCount() const { return m_entries.size(); }
    const Entry* Find(LPCWSTR path) const;

    // Schema 2 and every entry in ascending path order; loading replaces what
    // the map held (schema 1 maps have no audio index paths).
    void Serialize(CArchive& ar) override;
    // The schema of the class record the stored map was read with.
    UINT GetLoadedSchema() const { return m_loadedSchema; }

private:
    static bool ValidIndex(LPCWSTR path, const CString& index);
    static bool GetFileLastWriteTime(LPCWSTR path, FILETIME& time);

    std::map<std::wstring, Entry> m_entries;
    UINT m_loadedSchema { 10 };
};

} // namespace QuarnAV
