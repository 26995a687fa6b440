// One axis of the snap grid: its origin and spacing in document units, the
// offset that snaps a coordinate to the nearest line, and the spacing the
// grid is drawn with at a zoom.
#pragma once

#include <afx.h>

class CSnapGridSlice : public CObject
{
    DECLARE_SERIAL(CSnapGridSlice)
public:
    enum { Horizontal = 0, Vertical = 1 };

    explicit CSnapGridSlice(int axis = Horizontal);
    CSnapGridSlice(const CSnapGridSlice& other);
    CSnapGridSlice& operator=(const CSnapGridSlice& other);

    // Origin 0; an eighth of an inch, or 2 mm while the display unit is
    // centimetres.
    void SetDefaults();
    int GetAxis() const { return m_nAxis; }
    int GetOrigin() const { return m_nOrigin; }
    void SetOrigin(int origin) { m_nOrigin = origin; }
    float GetSpacing() const { return m_fSpacing; }
    void SetSpacing(double spacing) { m_fSpacing = static_cast<float>(spacing); }
    // Whether the spacing can be snapped to and drawn: finite and above 0.
    bool IsUsable() const;

    // What to add to x to reach the nearest line; exact halves move away
    // from the origin. 0 for an unusable spacing.
    int GetSnapOffset(int x) const;

    // The spacing drawn over [from, to] when lines must stay at least the
    // minimum apart (document units) and one display unit is unitLength
    // long; the first line and the line count. False for an unusable
    // spacing or minimum.
    bool GetDrawSpacing(double from, double to, double minimum, double unitLength, double& first, int& count,
                        double& spacing) const;
    static double ChooseDrawSpacing(double spacing, double minimum, double unitLength);
    // One display unit of this axis in document units (the current
    // horizontal or vertical unit).
    double GetDisplayUnitLength() const;

    // The origin as a 32-bit word and the spacing as a float.
    void Serialize(CArchive& ar) override;

private:
    int m_nAxis;
    int m_nOrigin { 0 };
    float m_fSpacing { 9000.0f };
};
