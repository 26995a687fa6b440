// PushEffects: the tree id of the effect recorder pushed.
#pragma once

#include "records/Rec/TRecord.h"
#include "records/VideoRenderUser.h"

namespace QuarnAV::Rec::AV::Video {

class CPushEffects final : public TRecord<CVideoRenderUser>
{
public:
    CPushEffects() = default;
    explicit CPushEffects(LONG effectsTreeID) : m_effectsTreeID(effectsTreeID) {}

    CRecord* Clone() const override { return new CPushEffects(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Hands the effect user of that id to the video user; the map entry stays.
    void Play(CVideoRenderUser* user, CRecMap& map) const override;

    LONG GetEffectsTreeID() const { return m_effectsTreeID; }

private:
    LONG m_effectsTreeID { 0 };
};

} // namespace QuarnAV::Rec::AV::Video
