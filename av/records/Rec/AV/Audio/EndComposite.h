// EndComposite of an audio level. The value is a meter key, carried and archived;
// the recorder always records 0. Replay hands the user the key, never an object:
// a number read from a file is no object to write levels into.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Rec/TRecord.h"

namespace QuarnAV::Rec::AV::Audio {

class CEndComposite final : public TRecord<CAudioRenderUser>
{
public:
    CEndComposite() = default;
    explicit CEndComposite(LONG levels) : m_levels(levels) {}

    CRecord* Clone() const override { return new CEndComposite(*this); }
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Ends the level and takes its id out of the map, with or without a user.
    void Play(CAudioRenderUser* user, CRecMap& map) const override;

    LONG GetLevels() const { return m_levels; }

private:
    LONG m_levels { 0 };
};

} // namespace QuarnAV::Rec::AV::Audio
