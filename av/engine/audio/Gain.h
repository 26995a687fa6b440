// An audio level in decibels: 0 dB is unity, minus infinity is silence.
#pragma once

#include "engine/base/EngineForward.h"

#include <Kernel/Persist.h>

namespace QuarnAV {

class CGain : public CPersist
{
public:
    CGain() = default;
    explicit CGain(double dB) : m_dB(dB) {}
    ~CGain() override = default;

    double GetdB() const { return m_dB; }
    void SetdB(double dB) { m_dB = dB; }
    void SetUnity() { m_dB = 0.0; }
    bool IsUnity() const;
    void SetMinusInf();
    bool IsMinusInf() const;
    static CGain GetMinusInf();

    double GetFaderPos() const;
    void SetFaderPos(double pos);
    static CGain FromFaderPos(double pos);

    // 0 for silence.
    double GetLinear() const;
    // Silence for a factor of 0 or less.
    void SetLinear(double factor);

    // Silence stays silence.
    CGain& operator+=(const CGain& other);
    CGain operator+(const CGain& other) const { return CGain(*this) += other; }
    // Silence equals only silence; other levels within 1e-6 dB.
    bool operator==(const CGain& other) const;
    bool operator!=(const CGain& other) const { return !(*this == other); }

    void Serialize(CArchive& ar) override;

private:
    double m_dB { 0.0 };
};

} // namespace QuarnAV
