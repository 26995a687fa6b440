// The shot file (".sht"): the scene-change values measured for one video
// stream of a media file, one record (position, value above 0.1) for each
// analysed frame that changed enough, written once while a detection runs
// and read back as shot positions. The header carries the media file's key;
// its user compares it with the source's before using the records.
#pragma once

#include "caches/MediaFileKey.h"
#include "engine/time/TDur.h"
#include "engine/time/TPos.h"

#include <afx.h>
#include <afxfile.h>

#include <vector>

namespace QuarnAV {

// folder + the hash as eight hex digits + ".sht"; the folder is used as it stands.
CString MakeShotFileName(const CString& folder, DWORD hash);

class CShotFile : public CFile
{
public:
    static constexpr DWORD kFixedHeaderBytes = 29;
    // The fixed fields, then the key block (its version and the key).
    static constexpr DWORD kHeaderBytes = kFixedHeaderBytes + 4 + CMediaFileKey::kSize;
    static constexpr DWORD kRecordBytes = 16;

    using CFile::Open;
    // Writing creates the file for this object alone; reading denies writers
    // and reads the header, refusing a file of another form or longer than its
    // records.
    bool Open(LPCTSTR path, bool forWriting);

    // A fresh header with no records, for the media file's key.
    bool WriteHeader(const CMediaFileKey& key);
    bool AppendShot(LONGLONG position, double value);
    // For a file whose key is known only once its records are written.
    void SetKey(const CMediaFileKey& key) { m_key = key; }
    // The header again with the count of records appended; called once, last.
    bool RewriteHeader();
    bool ReadHeader();
    // The shots: values above the threshold, at least the gap apart, each the
    // highest of those within the gap after it. False when records are missing
    // (the shots found before them are kept).
    bool ReadShots(std::vector<CTPos>& shots, double threshold, CTDur minimumGap);

    DWORD GetCount() const { return m_count; }
    const CMediaFileKey& GetKey() const { return m_key; }

private:
    void EncodeHeader(BYTE* header) const;

    DWORD m_count { 0 };
    CMediaFileKey m_key;
};

} // namespace QuarnAV
