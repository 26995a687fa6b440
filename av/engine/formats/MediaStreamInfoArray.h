// The descriptions of one stream, one for each format in which it can be delivered.
// The array owns them; every setter stores a copy.
#pragma once

#include "engine/formats/MediaStreamInfo.h"

#include <memory>
#include <vector>

namespace QuarnAV {

class CMediaStreamInfoArray
{
public:
    CMediaStreamInfoArray() = default;
    CMediaStreamInfoArray(const CMediaStreamInfoArray& other);
    CMediaStreamInfoArray& operator=(const CMediaStreamInfoArray& other);
    virtual CMediaStreamInfoArray* Clone() const { return new CMediaStreamInfoArray(*this); }
    virtual ~CMediaStreamInfoArray();

    void Clear() { m_formats.clear(); }
    int GetFormatCount() const { return int(m_formats.size()); }
    // New entries are empty; entries cut off are deleted.
    void SetFormatCount(int count);
    // Null for an index out of range, an empty entry, or one of another kind.
    CMediaStreamInfo* GetFormat(int index) const;
    CVideoStreamInfo* GetVideoFormat(int index) const;
    CAudioStreamInfo* GetAudioFormat(int index) const;
    // Replaces the entry by a copy of the description; an index out of range does nothing.
    void SetFormat(int index, const CMediaStreamInfo* info);
    void AddFormat(const CMediaStreamInfo* info);

private:
    std::vector<std::unique_ptr<CMediaStreamInfo>> m_formats;
};

} // namespace QuarnAV
