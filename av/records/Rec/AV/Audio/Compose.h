// Compose: a part of an audio stream of a file, with a clone of the format that
// replaces the stream's own (or none) and the value its sample requests carry.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/TRecord.h"
#include "engine/time/TPos.h"

#include <afxstr.h>

namespace QuarnAV::Rec::AV::Audio {

class CCompose final : public TRecord<CAudioRenderUser>
{
public:
    // The whole stream, looped.
    CCompose() = default;
    CCompose(LPCWSTR path, LONG stream, const CTPos& start, const CTPos& end, bool loop, const CAudioStreamInfo* format,
             DWORD requestValue);
    CCompose(const CCompose& other);
    ~CCompose() override;

    CRecord* Clone() const override { return new CCompose(*this); }
    // The path as a wide string, the stream, start and end as bare 64-bit tick
    // counts, the loop byte, the format as an MFC object (or its null), the
    // request value.
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    void Play(CAudioRenderUser* user, CRecMap& map) const override;

    const CString& GetPath() const { return m_path; }
    LONG GetStream() const { return m_stream; }
    const CTPos& GetStart() const { return m_start; }
    const CTPos& GetEnd() const { return m_end; }
    bool IsLoop() const { return m_loop; }
    const CAudioStreamInfo* GetFormat() const { return m_format; }
    DWORD GetRequestValue() const { return m_requestValue; }

private:
    CString m_path;
    LONG m_stream { 0 };
    CTPos m_start { 0 };
    CTPos m_end { 0x3FFFFFFFFFFFFFFFLL };
    bool m_loop { true };
    CAudioStreamInfo* m_format { nullptr };
    DWORD m_requestValue { 0 };
};

} // namespace QuarnAV::Rec::AV::Audio
