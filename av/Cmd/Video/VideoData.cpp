#include "Cmd/Video/VideoData.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_DYNAMIC(CVideoData, CData)

CVideoData::~CVideoData()
{
    // Contexts still counted by this item leave with it.
    if (m_frame)
        for (LONG i = GetUsers(); i > 0; --i)
            m_frame->DecrementContextCount();
}

CData* CVideoData::Clone() const
{
    auto* item = new CVideoData(m_frame ? m_frame->Clone() : nullptr);
    item->SetReady(IsReady());
    return item;
}

void CVideoData::AddUser()
{
    CData::AddUser();
    if (m_frame)
        m_frame->IncrementContextCount();
}

void CVideoData::RemoveUser()
{
    CData::RemoveUser();
    if (m_frame)
        m_frame->DecrementContextCount();
}

void CVideoData::SetFrame(CVideoFrame* frame)
{
    Kernel::CPtr<CVideoFrame> old = m_frame;
    for (LONG i = GetUsers(); i > 0; --i) {
        if (frame)
            frame->IncrementContextCount();
        if (old)
            old->DecrementContextCount();
    }
    m_frame = frame;
}

} // namespace QuarnAV::Cmd::Video
