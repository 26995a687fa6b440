// One decoded frame of a stream of a media file, asked of the mine and handed
// on cut to a window of the frame.
#pragma once

#include "Cmd/Video/VideoSourceCmd.h"

#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TPos.h"

#include <Q2DDblRect.h>

namespace QuarnAV::Cmd::Video {

class CFileSource : public CVideoSourceCmd
{
    DECLARE_SERIAL(CFileSource)

public:
    CFileSource() = default;
    ~CFileSource() override;

    // The file, stream, frame or time and stream description; not the window or
    // the request in flight.
    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override;
    void IssueRequests(const CRequestContext& context, LONG& outstanding) override;
    void RevokeRequests() override;
    void GetSourceRect(CRect& out) const override;
    CmdResult Execute(CVideoFrame*& out) override;

    void SetPath(const CString& path) { m_path = path; }
    const CString& GetPath() const { return m_path; }
    void SetStream(LONG stream) { m_stream = stream; }
    // A frame number; -1 addresses the frame by time.
    void SetFrame(LONG frame) { m_frame = frame; }
    void SetTime(const CTPos& time) { m_time = time; }
    void SetStreamInfo(const CVideoStreamInfo& info) { m_info = info; }
    // Left and right in fractions of the frame's width, top and bottom of its height.
    void SetWindow(const Q2DDblRect& window) { m_window = window; }
    LONG GetRequestId() const { return m_requestId; }

private:
    CString m_path;
    LONG m_stream { 0 };
    LONG m_frame { -1 };
    CTPos m_time;
    CVideoStreamInfo m_info;
    LONG m_requestId { 0 };
    Q2DDblRect m_window { 0, 1, 0, 1 };
};

} // namespace QuarnAV::Cmd::Video
