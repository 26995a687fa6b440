// EndComposite of a video level.
#pragma once

#include "records/Rec/TRecord.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CEndComposite final : public TRecord<CVideoRenderUser>
{
public:
    CRecord* Clone() const override { return new CEndComposite(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Ends the level and takes its id out of the map, with or without a user.
    void Play(CVideoRenderUser* user, CRecMap& map) const override;
};

} // namespace QuarnAV::Rec::AV::Video
