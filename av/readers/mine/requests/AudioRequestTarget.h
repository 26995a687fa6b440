// Samples of one audio stream of a file: the sample positions [start, end) of the
// stream described by its stream description.
#pragma once

#include "readers/mine/requests/MineRequestTarget.h"

#include "engine/formats/AudioStreamInfo.h"
#include "engine/time/TRange.h"

namespace QuarnAV {

// Two targets are the same read only when path, stream, description and range all agree.
// IsEqualStream and IsEqualFormat each test fewer fields.
class CAudioRequestTarget : public CMineRequestTarget
{
public:
    CAudioRequestTarget(LPCTSTR path, LONG stream, const CAudioStreamInfo& info, const CTRange& range)
        : CMineRequestTarget(path), m_stream(stream), m_info(info), m_range(range) {}
    CAudioRequestTarget(const CAudioRequestTarget&) = default;
    CAudioRequestTarget& operator=(const CAudioRequestTarget&) = default;

    LONG GetStream() const { return m_stream; }
    const CAudioStreamInfo& GetStreamInfo() const { return m_info; }
    const CTRange& GetRange() const { return m_range; }
    // The range takes part in both the order and the hash. CTargetKey computes its hash when it is
    // built, so change the range before the target goes into a key, as RangeFree does with its
    // clone.
    void SetRange(const CTRange& range) { m_range = range; }

    MINE_REQUEST_TYPE GetType() const override { return MINE_REQUEST_AUDIO; }
    bool operator<(const CMineRequestTarget& other) const override;
    bool operator==(const CMineRequestTarget& other) const override;
    CMineRequestTarget* BaseClone() const override { return new CAudioRequestTarget(*this); }
    bool IsEqualStream(const CMineRequestTarget& other) const override;
    bool IsEqualFormat(const CMineRequestTarget& other) const override;
    UINT GetHash() const override;
    // The stream description carries the write time to compare with, so a target built from an old
    // description reports a change once the file is rewritten.
    bool HasFileChanged() const override { return FileChangedSince(m_path, m_info.GetModifiedTime()); }

private:
    LONG m_stream;
    CAudioStreamInfo m_info;
    CTRange m_range;
};

} // namespace QuarnAV
