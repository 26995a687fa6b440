// The dotted and calligraphic line styles of the older object model. A
// dotted line is cut into dashes by a pattern of alternate dash and gap
// lengths, each in percent of the line's width; a calligraphic line is drawn
// by a flat nib held at a fixed angle.
#pragma once

#include "model/base/ArrayLong.h"
#include "model/base/ArrayPoint.h"
#include "model/tables/oldstyles/OldLineStyles.h"

#include <vector>

class CLsDotted : public CLsBase
{
    DECLARE_SERIAL(CLsDotted)
public:
    static constexpr int kPresetCount = 5;

    explicit CLsDotted(int preset = 0);

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    bool IsEqual(const CLsBase& other, int mask) const override;
    CLsBase* Blend(const CLsBase& other, int i, int n) const override;

    // Raises the older library's assertion for an index outside 0..4.
    void SetPreset(int preset);
    const CArrayLong& GetPattern() const { return m_pattern; }
    void SetPattern(const CArrayLong& pattern) { m_pattern = pattern; }
    // Whether the pattern can cut a line: values all above 0 and long
    // enough at this width to move along it. Any other pattern draws plain.
    bool CutsDashes() const;

    // The dashes of the polyline, in order; the whole polyline as one piece
    // when the pattern cannot cut it. Nothing for fewer than two points.
    std::vector<CArrayPoint> Dashes(const CPoint* points, int count) const;
    // The outline of the whole line, undashed.
    CRect GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const override;
    // Each dash stroked plain and kept.
    void StrokePolyline(CDrawContext& dc, const CPoint* points, int count) override;

private:
    CArrayLong m_pattern;
};

class CLsCallig : public CLsBase
{
    DECLARE_SERIAL(CLsCallig)
public:
    static constexpr int kDefaultAngle = 4500;

    CLsCallig() { m_width = 20; }

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    bool IsEqual(const CLsBase& other, int mask) const override;
    CLsBase* Blend(const CLsBase& other, int i, int n) const override;

    // Hundredths of a degree.
    int GetNibAngle() const { return m_angle; }
    void SetNibAngle(int angle) { m_angle = static_cast<unsigned short>(angle); }
    // Half the nib: (width x cos a / 2, width x sin a / 2) through the
    // fixed-point sines.
    CPoint NibVector() const;
    CRect GetBounds(const CPoint* points, int count, const CLtBase* pTransform) const override;
    void StrokePolyline(CDrawContext& dc, const CPoint* points, int count) override;

private:
    unsigned short m_angle { kDefaultAngle };
};
