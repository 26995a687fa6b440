// One colour over the whole shape.
#pragma once

#include "model/colour/RefColour.h"
#include "model/fills/WinDEFill.h"

// The colour is held by value, so this class has nothing to free, and its copy and archive code
// handle the colour directly.
class WinDEFillSolid : public WinDEFill
{
    DECLARE_SERIAL(WinDEFillSolid)
public:
    // Black.
    WinDEFillSolid() : WinDEFill(FillKind_Solid) {}
    explicit WinDEFillSolid(const CRefColour& colour) : WinDEFill(FillKind_Solid), m_colour(colour) {}

    void Serialize(CArchive& ar) override;
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;
    void CopyFrom(const WinDEFill& other) override;
    // Shade and colour.
    bool IsEqual(const WinDEFill& other) const override;
    // There is just one colour to visit, so the visitor's answer is the result of the whole walk.
    bool ForEachColour(const ColourVisitor& visitor) override { return visitor(m_colour); }

    const CRefColour& GetColour() const { return m_colour; }
    void SetColour(const CRefColour& colour) { m_colour = colour; }

private:
    CRefColour m_colour;
};
