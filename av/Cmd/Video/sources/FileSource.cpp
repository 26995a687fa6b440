/*
 * Asks the mine for one frame and hands it on later. IssueRequests obtains a request id, Execute
 * fetches by that id and clears it, and RevokeRequests drops a request not yet collected. A
 * non-zero id therefore marks a request in flight, and Execute without one gives an empty frame.
 */
#include "Cmd/Video/sources/FileSource.h"

#include "Cmd/Video/VideoSerial.h"

#include "engine/frames/VideoFrame.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/VideoRequest.h"

#include <windows.h>

#include <cmath>

namespace QuarnAV::Cmd::Video {

VN_IMPLEMENT_SERIAL_NAMED(CFileSource, CVideoSourceCmd, 1, "QuarnAV::Cmd::Video::CFileSource")

namespace {

// Turns a time into seconds for the description: 4410000000 ticks read as 0.5.
constexpr double kTicksPerSecond = 8820000000.0;

} // namespace

CFileSource::~CFileSource()
{
    RevokeRequests();
}

void CFileSource::CopyFrom(const CCmd& other)
{
    CVideoSourceCmd::CopyFrom(other);
    if (const auto* source = dynamic_cast<const CFileSource*>(&other)) {
        m_path = source->m_path;
        m_stream = source->m_stream;
        m_frame = source->m_frame;
        m_time = source->m_time;
        m_info = source->m_info;
    }
}

void CFileSource::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoSourceCmd::Serialize(ar);
    ar << CStringW(m_path);
    ar << m_stream << m_frame;
    ar << m_time;
}

void CFileSource::GetDescription(CString& text) const
{
    if (m_frame >= 0)
        text.Format(_T("Frame %ld"), long(m_frame));
    else
        text.Format(_T("Frame time %g"), double(m_time.Ticks()) / kTicksPerSecond);
}

void CFileSource::GetSourceRect(CRect& out) const
{
    out.SetRect(0, 0, m_info.GetDIBFormat().GetWidth(), m_info.GetDIBFormat().GetHeight());
}

void CFileSource::IssueRequests(const CRequestContext& context, LONG& outstanding)
{
    CMine* mine = GetMine();
    CRect area;
    CRect whole;
    GetSourceRect(whole);
    area.IntersectRect(GetOutputRect(0), whole);
    // The overlap decides whether to ask at all; the request names a frame, not an area. An id
    // already held stops a second request, which would overwrite it and leave the first beyond
    // revoking.
    if (area.IsRectEmpty() || !mine || m_requestId != 0)
        return;
    const bool urgent = context.m_urgent != 0 && !m_info.IsStatic();
    // The count and the user reference are taken before the request is made, so both stand however
    // soon the callback runs.
    const ULONG_PTR user = reinterpret_cast<ULONG_PTR>(context.m_user);
    ::InterlockedIncrement(&outstanding);
    if (context.m_user)
        context.m_user->AddRef();
    if (m_frame >= 0)
        mine->RequestVideoFrame(CVideoRequest(m_path, m_stream, m_info, m_frame, context.m_callback, user, urgent,
                                              context.m_readerKey, context.m_priority),
                                m_requestId);
    else
        mine->RequestVideoFrame(CVideoRequest(m_path, m_stream, m_info, m_time, context.m_callback, user, urgent,
                                              context.m_readerKey, context.m_priority),
                                m_requestId);
}

void CFileSource::RevokeRequests()
{
    if (m_requestId != 0 && GetMine())
        GetMine()->RevokeVideoRequest(m_requestId);
    // Cleared even without a mine, so that IssueRequests can ask again.
    m_requestId = 0;
}

CmdResult CFileSource::Execute(CVideoFrame*& out)
{
    if (m_requestId == 0 || !GetMine())
        return ProduceEmpty(out, Kernel::PixelFormat_32Transparent);
    // Declared outside the block so that it keeps the frame after the context pointer ends, which
    // happens before GetContextCount is read below.
    Kernel::CPtr<CVideoFrame> frame;
    {
        CContextPtr<CVideoFrame> fetched = GetMine()->FetchVideoFrame(m_requestId);
        // The id is kept, so a later call can fetch again.
        if (!fetched)
            return CmdResult::Pending;
        frame = fetched.Get();
    }
    const double w = m_info.GetDIBFormat().GetWidth();
    // A DIB height can be negative, which marks top-down rows.
    const double h = std::fabs(double(m_info.GetDIBFormat().GetHeight()));
    // A 720 by 480 frame with a window of 0.25 to 0.75 across and 0 to 1 down gives 180 to 540 and
    // 0 to 480; parts of a pixel are rounded outwards.
    const Q2DDblRect window(w * m_window.left, w * m_window.right, h * m_window.top, h * m_window.bottom);
    const CRect rect = window.RoundOut();
    // A frame the mine still holds may be fetched by another source with another
    // window: cut a private copy rather than move the rectangles under it.
    if (frame->GetContextCount() > 0 && (frame->GetLogicalRect() != rect || frame->GetValidRect() != rect)) {
        Kernel::CPtr<CVideoFrame> own(frame->Clone());
        if (!own)
            return CmdResult::Failed;
        frame = own;
    }
    frame->SetLogicalRect(rect);
    frame->SetValidRect(rect);
    m_requestId = 0;
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
