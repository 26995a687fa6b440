// BeginComposite of an audio level: a copy of the composite's span, or none. The
// child tree id names the level opened.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/TRecord.h"

namespace QuarnAV::Rec::AV::Audio {

class CBeginComposite final : public TRecord<CAudioRenderUser>
{
public:
    CBeginComposite() = default;
    explicit CBeginComposite(const CTRange* range);
    CBeginComposite(const CBeginComposite& other);
    ~CBeginComposite() override;

    CRecord* Clone() const override { return new CBeginComposite(*this); }
    // A 32-bit presence flag, then when set the range in its own form.
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Enters the child user under the child id, null when there is none.
    void Play(CAudioRenderUser* user, CRecMap& map) const override;

    const CTRange* GetRange() const { return m_range; }

private:
    CTRange* m_range { nullptr };
};

} // namespace QuarnAV::Rec::AV::Audio
