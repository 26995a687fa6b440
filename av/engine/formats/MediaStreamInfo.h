// What one stream of a media file holds: its length in samples or frames, the reader
// kind that described it and the file time it was taken from. The audio and video
// descriptions add their formats.
#pragma once

#include "engine/base/EngineForward.h"
#include "engine/formats/StreamTypes.h"

#include <afx.h>

namespace QuarnAV {

// An MFC run-time class without creation: only the audio and video
// descriptions are made.
class CMediaStreamInfo : public CObject
{
    DECLARE_DYNAMIC(CMediaStreamInfo)

public:
    ~CMediaStreamInfo() override = default;

    LONG GetSampleCount() const { return m_sampleCount; }
    void SetSampleCount(LONG count) { m_sampleCount = count; }
    MinerType GetMinerType() const { return m_minerType; }
    void SetMinerType(MinerType type) { m_minerType = type; }
    const FILETIME& GetModifiedTime() const { return m_modifiedTime; }
    void SetModifiedTime(const FILETIME& time) { m_modifiedTime = time; }

    // A description of another kind gives its common part only.
    virtual CMediaStreamInfo& operator=(const CMediaStreamInfo& other);
    // Descriptions of different kinds are never equal; ordered by their common part,
    // then audio before video.
    virtual bool operator==(const CMediaStreamInfo& other) const;
    bool operator!=(const CMediaStreamInfo& other) const { return !(*this == other); }
    virtual bool operator<(const CMediaStreamInfo& other) const;
    DWORD GetHash() const;

    virtual CTDur GetDuration() const = 0;
    virtual CTPos GetMediaEnd() const = 0;
    // Maps media time (samples or frames) to ticks.
    virtual CTimeXForm GetScaleMedia2Std() const = 0;

    // A new copy of the same kind; null for null.
    static CMediaStreamInfo* Clone(const CMediaStreamInfo* info) { return info ? info->BaseClone() : nullptr; }
    CMediaStreamInfo* Clone() const { return BaseClone(); }

    void Serialize(CArchive& ar) override;

protected:
    CMediaStreamInfo() = default;
    CMediaStreamInfo(const CMediaStreamInfo& other);

    virtual CMediaStreamInfo* BaseClone() const = 0;
    bool BaseEquals(const CMediaStreamInfo& other) const;
    // -1, 0 or 1 for the common part.
    int BaseCompare(const CMediaStreamInfo& other) const;
    // Copies the common part; true when anything changed.
    bool CopyReadOnlyAttributes(const CMediaStreamInfo& other);

private:
    LONG m_sampleCount { 0 };
    MinerType m_minerType { Miner_None };
    FILETIME m_modifiedTime { 0, 0 };
};

} // namespace QuarnAV
