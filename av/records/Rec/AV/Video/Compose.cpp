/*
 * Keeps one video Compose call, with its own path text and format clone, for copying, archiving
 * and replay. Without a user, replay does nothing and leaves the map alone.
 */
#include "records/Rec/AV/Video/Compose.h"

#include "records/Rec/RecordForms.h"
#include "engine/formats/VideoStreamInfo.h"

namespace QuarnAV::Rec::AV::Video {

CCompose::CCompose(LPCWSTR path, LONG stream, const CTPos& start, const CTPos& end, bool loop,
                   const CVideoStreamInfo* format)
    : m_path(path ? path : L""), m_stream(stream), m_start(start), m_end(end), m_loop(loop),
      m_format(format ? format->Clone() : nullptr)
{
}

// The format is cloned again because both records will delete theirs.
CCompose::CCompose(const CCompose& other)
    : TRecord(other), m_path(other.m_path), m_stream(other.m_stream), m_start(other.m_start), m_end(other.m_end),
      m_loop(other.m_loop), m_format(other.m_format ? other.m_format->Clone() : nullptr)
{
}

CCompose::~CCompose()
{
    delete m_format;
}

void CCompose::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    // The positions go through their own archive operators here, unlike the bare counts of the
    // audio Compose, so the two layouts must not be mixed.
    if (ar.IsStoring())
        ar << m_path << m_stream << m_start << m_end;
    else
        ar >> m_path >> m_stream >> m_start >> m_end;
    Detail::SerializeField(ar, m_loop);
    Detail::SerializeOwnedObject(ar, m_format);
}

void CCompose::Play(CVideoRenderUser* user, CRecMap&) const
{
    if (user)
        user->Compose(m_path.GetString(), m_stream, m_start, m_end, m_loop, m_format);
}

} // namespace QuarnAV::Rec::AV::Video
