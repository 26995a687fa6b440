// The line styles of the older object model: a width in 1/1440 inch, a
// colour reference, a line end at each end and a flag that draws the ends
// inside the line's length. CLsSolid is the plain line, CLsNone no line.
// Documents of older versions hold them; the converters turn them into the
// rendering library's line styles and line fills.
#pragma once

#include "model/colour/RefColour.h"
#include "model/objects/ObjectWa.h"
#include "model/tables/oldstyles/OldLineEnds.h"

#include <memory>

class CLsBase : public CObjectWa
{
    DECLARE_SERIAL(CLsBase)
public:
    // Attribute masks of ApplyAttributes and IsEqual.
    enum { MaskWidth = 2, MaskColour = 4, MaskKind = 8, MaskStartEnd = 0x10, MaskFinishEnd = 0x20, MaskInternal = 0x40 };

    CLsBase();
    ~CLsBase() override;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    // A width of 0 is never stored: it is written, and read, as 20.
    void Serialize(CArchive& ar) override;
    virtual bool IsSolid() const { return false; }
    virtual bool IsNone() const { return false; }
    virtual bool IsEqual(const CLsBase& other, int mask) const;
    void ApplyAttributes(const CLsBase& other, int mask);
    // A new style for step i of n of a blend from this style to other (the
    // caller's); null when the kinds do not blend.
    virtual CLsBase* Blend(const CLsBase& other, int i, int n) const;

    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    const CRefColour& GetColour() const { return m_colour; }
    void SetColour(const CRefColour& colour) { m_colour = colour; }
    bool IsInternalEnds() const { return m_internalEnds != 0; }
    void SetInternalEnds(bool on) { m_internalEnds = on ? 1 : 0; }
    BYTE GetStyleByte17() const { return m_style17; }
    BYTE GetStyleByte18() const { return m_style18; }
    const CLeBase& GetStartEnd() const { return *m_pStart; }
    const CLeBase& GetFinishEnd() const { return *m_pFinish; }
    // Takes the end.
    void SetStartEnd(CLeBase* pEnd);
    void SetFinishEnd(CLeBase* pEnd);

protected:
    // The result takes the colour and width part way to other's, and clones
    // of this style's ends; answers it.
    CLsBase* BlendAttributes(CLsBase* pResult, const CLsBase& other, int i, int n) const;
    // The result takes the width and colour part way to no line; answers it.
    CLsBase* FadeAttributes(CLsBase* pResult, int i, int n) const;

    int m_width { 0 };

private:
    CRefColour m_colour;
    BOOL m_internalEnds { 0 };
    BYTE m_style17 { 0 };
    BYTE m_style18 { 0 };
    std::unique_ptr<CLeBase> m_pStart;
    std::unique_ptr<CLeBase> m_pFinish;
};

class CLsSolid : public CLsBase
{
    DECLARE_SERIAL(CLsSolid)
public:
    CLsSolid() { m_width = 20; }
    bool IsSolid() const override { return true; }
    CLsBase* Blend(const CLsBase& other, int i, int n) const override;
};

class CLsNone : public CLsBase
{
    DECLARE_SERIAL(CLsNone)
public:
    CLsNone() = default;
    bool IsNone() const override { return true; }
    CLsBase* Blend(const CLsBase& other, int i, int n) const override;
};
