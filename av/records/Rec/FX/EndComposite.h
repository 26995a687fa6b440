// EndComposite of an effect level.
#pragma once

#include "records/Rec/TRecord.h"
#include "records/VideoEffectUser.h"

namespace QuarnAV::Rec::FX {

class CEndComposite final : public TRecord<CVideoEffectUser>
{
public:
    CRecord* Clone() const override { return new CEndComposite(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Ends the level and takes its id out of the map, with or without a user.
    void Play(CVideoEffectUser* user, CRecMap& map) const override;
};

} // namespace QuarnAV::Rec::FX
