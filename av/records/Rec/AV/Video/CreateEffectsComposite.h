// CreateEffectsComposite: the child tree id names the effect recorder made.
#pragma once

#include "records/Rec/TRecord.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CCreateEffectsComposite final : public TRecord<CVideoRenderUser>
{
public:
    CRecord* Clone() const override { return new CCreateEffectsComposite(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Enters the effect user under the child id, null when there is none.
    void Play(CVideoRenderUser* user, CRecMap& map) const override;
};

} // namespace QuarnAV::Rec::AV::Video
