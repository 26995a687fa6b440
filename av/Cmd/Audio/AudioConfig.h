// What a consumer asks of the samples on an audio pin: a range of block sample
// positions. A new configuration asks for the empty range [0, 0).
#pragma once

#include "Cmd/core/Config.h"

#include "engine/time/TRange.h"

namespace QuarnAV::Cmd::Audio {

class CAudioConfig : public Cmd::CConfig
{
public:
    CAudioConfig() = default;
    explicit CAudioConfig(const CTRange& range) : m_range(range) {}

    CConfig* Clone() const override { return new CAudioConfig(m_range); }
    // Another audio configuration with an equal range.
    bool IsEqual(const CConfig& other) const override;
    // This range becomes the hull of both; other kinds change nothing.
    void Merge(const CConfig& other) override;
    // A result for this range serves any range inside it, and requests that
    // are not audio ones.
    bool Contains(const CConfig* other) const override;

    const CTRange& GetRange() const { return m_range; }
    void SetRange(const CTRange& range) { m_range = range; }

private:
    CTRange m_range;
};

} // namespace QuarnAV::Cmd::Audio
