// CStroke_Pressure: how pen pressure shapes a brush stroke. The profile
// (null: flat, full pressure everywhere) gives the relative pressure along
// the stroke; the range maps it into lower..upper; the width scale says how
// far the pressure thins the stroke (1: its width is the pressure times the
// style's width; 0: pressure leaves the width alone), the opacity scale the
// same for opacity. New: no profile, range 0..1, width scale 1, opacity 0.
#pragma once
#include <afxobject.h>
#include <memory>
#include "PressureProfile.h"

namespace QuarnGDI {

class CStroke_Pressure : public CObject {
    DECLARE_SERIAL(CStroke_Pressure)
public:
    CStroke_Pressure();
    CStroke_Pressure(const CStroke_Pressure &other);
    CStroke_Pressure &operator=(const CStroke_Pressure &other);
    ~CStroke_Pressure() override;

    // Keeps a copy (null: flat).
    void SetPressure(const CPressureProfile *pProfile);
    const CPressureProfile *GetPressure() const { return m_profile.get(); }
    // Either end may be left as it is (null); each is clamped to 0..1.
    void SetPressureRange(const double *pUpper, const double *pLower);
    double GetUpper() const { return m_upper; }
    double GetLower() const { return m_lower; }

    // The pressure at a fraction (0..1) of the stroke, within the range.
    double GetPressureAt(double fraction) const;
    // What the style's width and opacity are multiplied by there (0..1).
    double GetWidthFactorAt(double fraction) const;
    double GetOpacityFactorAt(double fraction) const;
    // Whether the width stays the same all along.
    bool IsUniformWidth() const;

    bool operator==(const CStroke_Pressure &other) const;
    bool operator!=(const CStroke_Pressure &other) const { return !(*this == other); }
    UINT GetHash() const;

    // Own schema, the range, both scales, then the profile (a flag first).
    void Serialize(CArchive &ar) override;

    // Written directly by the pressure pane (0..1; clamped where used).
    double m_widthScale { 1 };
    double m_opacityScale { 0 };

private:
    std::unique_ptr<CPressureProfile> m_profile;
    double m_upper { 1 };
    double m_lower { 0 };
};

}  // namespace QuarnGDI
