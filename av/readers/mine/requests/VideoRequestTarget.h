// One frame of a video stream of a file, by frame number or (frame number -1) by
// time position.
#pragma once

#include "readers/mine/requests/MineRequestTarget.h"

#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TPos.h"

namespace QuarnAV {

class CVideoRequestTarget : public CMineRequestTarget
{
public:
    CVideoRequestTarget(LPCTSTR path, LONG stream, const CVideoStreamInfo& info, LONG frame)
        : CMineRequestTarget(path), m_stream(stream), m_info(info), m_frame(frame) {}
    CVideoRequestTarget(LPCTSTR path, LONG stream, const CVideoStreamInfo& info, CTPos time)
        : CMineRequestTarget(path), m_stream(stream), m_info(info), m_frame(-1), m_time(time) {}
    CVideoRequestTarget(const CVideoRequestTarget&) = default;
    CVideoRequestTarget& operator=(const CVideoRequestTarget&) = default;

    LONG GetStream() const { return m_stream; }
    const CVideoStreamInfo& GetStreamInfo() const { return m_info; }
    bool IsRequestByTime() const { return m_frame < 0; }
    LONG GetFrame() const { return m_frame; }
    // The frame number alone; a time already set stays.
    void SetFrame(LONG frame) { m_frame = frame; }
    CTPos GetTime() const { return m_time; }
    void SetTime(CTPos time)
    {
        m_time = time;
        m_frame = -1;
    }

    MINE_REQUEST_TYPE GetType() const override { return MINE_REQUEST_VIDEO; }
    bool operator<(const CMineRequestTarget& other) const override;
    bool operator==(const CMineRequestTarget& other) const override;
    CMineRequestTarget* BaseClone() const override { return new CVideoRequestTarget(*this); }
    bool IsEqualStream(const CMineRequestTarget& other) const override;
    bool IsEqualFormat(const CMineRequestTarget& other) const override;
    // The time is left out: requests by time of one stream share a hash.
    UINT GetHash() const override;
    bool HasFileChanged() const override { return FileChangedSince(m_path, m_info.GetModifiedTime()); }

private:
    LONG m_stream;
    CVideoStreamInfo m_info;
    LONG m_frame;
    CTPos m_time;
};

} // namespace QuarnAV
