// BeginComposite of an effect level; the child tree id names the level opened.
#pragma once

#include "records/Rec/TRecord.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CBeginComposite final : public TRecord<CVideoEffectUser>
{
public:
    CRecord* Clone() const override { return new CBeginComposite(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Enters the nested user under the child id, null when there is none.
    void Play(CVideoEffectUser* user, CRecMap& map) const override;
};

} // namespace QuarnAV::Rec::FX
