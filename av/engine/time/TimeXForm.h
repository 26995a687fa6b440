// Maps timeline time to another time base: x * scale + translation, the translation
// kept exactly as ticks plus a fraction of a tick.
#pragma once

#include "engine/time/Double128.h"
#include "engine/time/Rounding.h"

#include <Kernel/Persist.h>

namespace QuarnAV {

class CTimeXForm : public CPersist
{
public:
    CTimeXForm() = default;
    CTimeXForm(double scale, const CDouble128& translation) : m_scale(scale), m_translation(translation) {}
    // The transform that maps the second range onto the first.
    CTimeXForm(const CTRange& r1, const CTRange& r2);
    ~CTimeXForm() override = default;

    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    const CDouble128& GetTranslate() const { return m_translation; }
    void SetTranslate(const CDouble128& translation) { m_translation = translation; }
    void Set(double scale, const CDouble128& translation) { m_scale = scale; m_translation = translation; }
    void SetIdentity() { Set(1.0, CDouble128()); }
    void AndTranslate(const CDouble128& d) { m_translation += d; }

    bool HasScale() const;
    bool HasTranslate() const;
    bool IsIdentity() const { return !HasScale() && !HasTranslate(); }
    // Within 1e-6 in scale and in translation.
    bool operator==(const CTimeXForm& other) const;
    bool operator!=(const CTimeXForm& other) const { return !(*this == other); }

    // This transform followed by the other one.
    CTimeXForm& operator+=(const CTimeXForm& other);

    CTPos ApplyTo(const CTPos& pos, Round_Mode mode) const;
    CTDur ApplyTo(const CTDur& dur, Round_Mode mode) const;
    void ApplyTo(CDouble128& value) const;
    // Both ends mapped; with a negative scale the ends are not exchanged, so the
    // result counts as empty until it is normalised.
    void ApplyTo(CTRange& range, Round_Mode mode) const;
    // The smallest whole-tick range covering the mapped one, closed left and open right.
    void ApplyMax(CTRange& range) const;
    // The largest whole-tick range inside the mapped one, closed left and open right.
    void ApplyMin(CTRange& range) const;

    // The scale given, and the translation that maps b to a.
    void SetFromAB(double scale, const CTPos& a, const CTPos& b);
    // Maps r2 onto r1; leaves the transform as it is when r2 has no length.
    void SetFromRanges(const CTRange& r1, const CTRange& r2);

    // False, and out untouched, when the scale is too small to invert.
    bool GetInverse(CTimeXForm& out) const;
    // The identity when there is no inverse.
    CTimeXForm GetInverse() const;

    void Serialize(CArchive& ar) override;

private:
    CTPos MapPosition(const CTPos& pos, Round_Mode mode) const;

    double m_scale { 1.0 };
    CDouble128 m_translation;
};

} // namespace QuarnAV
