// BeginComposite of a video level: a copy of the bounds, or none for the whole
// frame. The child tree id names the level opened.
#pragma once

#include "records/Rec/TRecord.h"
#include "records/VideoRenderUser.h"

#include <atltypes.h>

namespace QuarnAV::Rec::AV::Video {

class CBeginComposite final : public TRecord<CVideoRenderUser>
{
public:
    CBeginComposite() = default;
    explicit CBeginComposite(const CRect* bounds) : m_bounds(bounds ? new CRect(*bounds) : nullptr) {}
    CBeginComposite(const CBeginComposite& other)
        : TRecord(other), m_bounds(other.m_bounds ? new CRect(*other.m_bounds) : nullptr)
    {
    }
    ~CBeginComposite() override { delete m_bounds; }

    CRecord* Clone() const override { return new CBeginComposite(*this); }
    // A 32-bit presence flag, then when set the four edges.
    void Serialize(CArchive& ar) override;
    using TRecord::Play;
    // Enters the child user under the child id, null when there is none.
    void Play(CVideoRenderUser* user, CRecMap& map) const override;

    const CRect* GetBounds() const { return m_bounds; }

private:
    CRect* m_bounds { nullptr };
};

} // namespace QuarnAV::Rec::AV::Video
