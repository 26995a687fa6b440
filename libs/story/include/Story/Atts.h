// Attributes that glyph attribute sets point at: shared by reference count
// and immutable once shared, so a change is made on a mutable copy that
// then replaces the attribute through a delta. CColorAtt is the colour of a
// run; a program derives its own (a fill, say) and the factory makes them.
#pragma once

#include "StoryForward.h"

#include <Kernel/RefCount.h>
#include <afx.h>

namespace Story {

class CAtt : public CObject, public Kernel::CRefCount
{
    DECLARE_SERIAL(CAtt)
public:
    CAtt() = default;
    ~CAtt() override = default;

    void Serialize(CArchive& ar) override;
    virtual size_t GetHash() const { return 0; }
    virtual bool IsEqual(const CAtt& other) const { return GetRuntimeClass() == other.GetRuntimeClass(); }
    virtual bool IsScalable(double, double) const { return false; }
    // A new attribute scaled by x and y, or null when scaling changes nothing.
    virtual CAtt* MakeScaled(double, double) const { return nullptr; }
    // A new attribute equal to this one that may be changed.
    virtual CAtt* MakeMutableCopy() const { return new CAtt; }
    // The glyph attribute slot it goes in (GlyphAttType); 0 for none.
    virtual int GetGlyphAttType() const { return 0; }

    bool IsImmutable() const { return m_immutable; }
    void MakeImmutable() { m_immutable = true; }

private:
    bool m_immutable { false };
};

class CColorAtt : public CAtt
{
    DECLARE_SERIAL(CColorAtt)
public:
    explicit CColorAtt(COLORREF colour = RGB(0, 0, 0)) : m_colour(colour) {}

    void Serialize(CArchive& ar) override;
    size_t GetHash() const override { return m_colour; }
    bool IsEqual(const CAtt& other) const override;
    CAtt* MakeMutableCopy() const override { return new CColorAtt(m_colour); }
    int GetGlyphAttType() const override { return 1; }
    virtual COLORREF GetColour() const { return m_colour; }

private:
    COLORREF m_colour;
};

} // namespace Story
