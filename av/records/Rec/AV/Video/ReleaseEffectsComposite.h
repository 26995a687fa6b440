// ReleaseEffectsComposite: the tree id of the effect recorder released.
#pragma once

#include "records/Rec/TRecord.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CReleaseEffectsComposite final : public TRecord<CVideoRenderUser>
{
public:
    CReleaseEffectsComposite() = default;
    explicit CReleaseEffectsComposite(LONG effectsTreeID) : m_effectsTreeID(effectsTreeID) {}

    CRecord* Clone() const override { return new CReleaseEffectsComposite(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Hands the effect user to the video user, then takes its id out of the map,
    // with or without a user.
    void Play(CVideoRenderUser* user, CRecMap& map) const override;

    LONG GetEffectsTreeID() const { return m_effectsTreeID; }

private:
    LONG m_effectsTreeID { 0 };
};

} // namespace QuarnAV::Rec::AV::Video
