// Compose: a part of a video stream of a file, with a clone of the format that
// replaces the stream's own, or none.
#pragma once

#include "records/Rec/TRecord.h"
#include "engine/time/TPos.h"
#include "records/VideoRenderUser.h"

#include <afxstr.h>

namespace QuarnAV::Rec::AV::Video {

class CCompose final : public TRecord<CVideoRenderUser>
{
public:
    // The whole stream, looped.
    CCompose() = default;
    CCompose(LPCWSTR path, LONG stream, const CTPos& start, const CTPos& end, bool loop,
             const CVideoStreamInfo* format);
    CCompose(const CCompose& other);
    ~CCompose() override;

    CRecord* Clone() const override { return new CCompose(*this); }
    // The path as a wide string, the stream, start and end as tick values, the loop
    // byte, and the format as an MFC object (or its null).
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    void Play(CVideoRenderUser* user, CRecMap& map) const override;

    const CString& GetPath() const { return m_path; }
    LONG GetStream() const { return m_stream; }
    const CTPos& GetStart() const { return m_start; }
    const CTPos& GetEnd() const { return m_end; }
    bool IsLoop() const { return m_loop; }
    const CVideoStreamInfo* GetFormat() const { return m_format; }

private:
    CString m_path;
    LONG m_stream { 0 };
    CTPos m_start { 0 };
    CTPos m_end { 0x7FFFFFFFFFFFFFFFLL };
    bool m_loop { true };
    CVideoStreamInfo* m_format { nullptr };
};

} // namespace QuarnAV::Rec::AV::Video
