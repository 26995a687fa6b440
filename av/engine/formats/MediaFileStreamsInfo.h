// The descriptions of every stream of one media file, by stream number. Readers fill
// one before they publish it; afterwards it is shared by reference count between
// readers, their clients and caches, and not changed.
#pragma once

#include "engine/base/ContextCount.h"
#include "engine/formats/MediaStreamInfoArray.h"

#include <Kernel/RefCount.h>

#include <afx.h>

namespace QuarnAV {

class CMediaFileStreamsInfo : public Kernel::CRefCount, public CContextCount
{
public:
    CMediaFileStreamsInfo() = default;
    CMediaFileStreamsInfo(const CMediaFileStreamsInfo& other);
    CMediaFileStreamsInfo& operator=(const CMediaFileStreamsInfo& other);
    ~CMediaFileStreamsInfo() override;
    CMediaFileStreamsInfo* Clone() const { return new CMediaFileStreamsInfo(*this); }

    const CString& GetFilePath() const { return m_filePath; }
    // Another path clears the description first.
    void SetFilePath(LPCTSTR path);
    bool IsValid() const { return !m_filePath.IsEmpty(); }
    const FILETIME& GetModifiedTime() const { return m_modifiedTime; }
    void SetModifiedTime(const FILETIME& time) { m_modifiedTime = time; }

    // -1 while not yet known.
    LONG GetFileStreamCount() const { return m_streamCount; }
    // Deletes the streams at the count and above. A negative count marks the count as
    // unknown again and keeps what is held.
    void SetFileStreamCount(LONG count);

    // Null for an index out of range or a stream not yet described.
    CMediaStreamInfoArray* GetStream(int index) const;
    CVideoStreamInfoArray* GetVideoStream(int index) const;
    CAudioStreamInfoArray* GetAudioStream(int index) const;
    // Stores a copy of the array (null empties the slot). False for a negative index
    // or one at or beyond a known count; while the count is unknown the slots grow.
    bool SetStream(int index, const CMediaStreamInfoArray* stream);
    bool HasInfo(int index) const { return GetStream(index) != nullptr; }
    int GetHeldStreamCount() const;
    int GetMaxHeldStream() const;

    // The first video (audio) stream. Null while a stream before it is not yet
    // described, since that one could still be it.
    CVideoStreamInfo* GetPrimaryVideo(LONG* streamIndex = nullptr) const;
    CAudioStreamInfo* GetPrimaryAudio(LONG* streamIndex = nullptr) const;
    bool IsComplete() const;

    // Drops every stream, the count and the path; the modified time stays.
    void Clear();

private:
    template <class Array, class Info>
    Info* FindPrimary(LONG* streamIndex) const;

    CString m_filePath;
    LONG m_streamCount { -1 };
    std::vector<std::unique_ptr<CMediaStreamInfoArray>> m_streams;
    FILETIME m_modifiedTime { 0, 0 };
};

} // namespace QuarnAV
