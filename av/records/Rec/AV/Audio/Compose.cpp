/*
 * Keeps one audio Compose call whole, so that it can be copied, archived and replayed after the
 * caller's path and format are gone. Replay passes the stored values to the user unchanged, and
 * lends it the record's own path text and format.
 */
#include "records/Rec/AV/Audio/Compose.h"

#include "engine/formats/AudioStreamInfo.h"
#include "records/Rec/RecordForms.h"

namespace QuarnAV::Rec::AV::Audio {

CCompose::CCompose(LPCWSTR path, LONG stream, const CTPos& start, const CTPos& end, bool loop,
                   const CAudioStreamInfo* format, DWORD requestValue)
    : m_path(path ? path : L""), m_stream(stream), m_start(start), m_end(end), m_loop(loop),
      m_format(format ? format->Clone() : nullptr), m_requestValue(requestValue)
{
}

// Each copy needs its own clone of the format, since every record deletes the one it holds.
CCompose::CCompose(const CCompose& other)
    : TRecord(other), m_path(other.m_path), m_stream(other.m_stream), m_start(other.m_start), m_end(other.m_end),
      m_loop(other.m_loop), m_format(other.m_format ? other.m_format->Clone() : nullptr),
      m_requestValue(other.m_requestValue)
{
}

CCompose::~CCompose()
{
    delete m_format;
}

void CCompose::Serialize(CArchive& ar)
{
    SerializeRecordHead(ar, *this);
    if (ar.IsStoring()) {
        // Bare tick counts here, not the tagged tick form.
        ar << m_path << m_stream << m_start.Ticks() << m_end.Ticks();
    } else {
        // The positions are read as plain numbers first and then rebuilt, matching the bare counts
        // written above.
        LONGLONG start = 0, end = 0;
        ar >> m_path >> m_stream >> start >> end;
        m_start = CTPos(start);
        m_end = CTPos(end);
    }
    Detail::SerializeField(ar, m_loop);
    Detail::SerializeOwnedObject(ar, m_format);
    // The request value comes last, after the format; both directions must keep this order.
    if (ar.IsStoring())
        ar << m_requestValue;
    else
        ar >> m_requestValue;
}

void CCompose::Play(CAudioRenderUser* user, CRecMap&) const
{
    if (user)
        user->Compose(m_path.GetString(), m_stream, m_start, m_end, m_loop, m_format, m_requestValue);
}

} // namespace QuarnAV::Rec::AV::Audio
