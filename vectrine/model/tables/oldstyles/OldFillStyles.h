// The fill styles of the older object model: clear, solid, and graded
// (linear or radial) with colour stops. Documents of older versions hold
// them; the converters turn them into the rendering library's fills. Each
// class level writes a version byte, the most derived first.
//
// Intensity and stop shade are percentages of the colour: 100 is the colour
// itself, 0 white, as the converters read them, so an old drawing looks the
// same before and after its conversion.
#pragma once

#include "model/base/KArray.h"
#include "model/objects/ObjectWa.h"

struct CGradInk
{
    COLORREF colour { 0 };
    int shade { 100 };
    int position { 0 };  // percent along the gradient

    bool operator==(const CGradInk& other) const
    {
        return colour == other.colour && shade == other.shade && position == other.position;
    }
};

class CFsBase : public CObjectWa
{
    DECLARE_SERIAL(CFsBase)
public:
    CFsBase() = default;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;

    virtual bool IsNone() const { return false; }
    virtual bool IsSolid() const { return false; }
    virtual CString GetTypeName() const { return L"Unknown"; }
    virtual COLORREF GetColour() const { return 0; }
    virtual COLORREF GetInkColour(int) const { return 0; }
    virtual int GetInkCount() const { return 0; }
    virtual void SetInkColour(int, COLORREF) {}
    virtual bool IsIdentical(const CFsBase&) const { return false; }
    virtual bool IsSameFill(const CFsBase&) const { return false; }
    virtual void Rotate(int) {}
    // A new fill for step i of n of a blend from this fill to other (the
    // caller's); null when the kinds do not blend.
    virtual CFsBase* Blend(const CFsBase& other, int i, int n) const;

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    int GetIntensity() const { return m_intensity; }
    void SetIntensity(int intensity) { m_intensity = intensity; }

protected:
    CString m_name;
    int m_intensity { 100 };
};

class CFsNone : public CFsBase
{
    DECLARE_SERIAL(CFsNone)
public:
    CFsNone();

    void Serialize(CArchive& ar) override;
    bool IsNone() const override { return true; }
    CString GetTypeName() const override { return L"Clear"; }
    bool IsIdentical(const CFsBase& other) const override { return other.IsNone(); }
    bool IsSameFill(const CFsBase& other) const override { return other.IsNone(); }
    CFsBase* Blend(const CFsBase& other, int i, int n) const override;
};

class CFsSolid : public CFsBase
{
    DECLARE_SERIAL(CFsSolid)
public:
    CFsSolid() = default;
    explicit CFsSolid(COLORREF colour) : m_colour(colour) {}

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    bool IsSolid() const override { return true; }
    CString GetTypeName() const override { return L"Solid"; }
    COLORREF GetColour() const override;
    COLORREF GetInkColour(int index) const override { return index == 0 ? m_colour : 0; }
    int GetInkCount() const override { return 1; }
    void SetInkColour(int index, COLORREF colour) override;
    bool IsIdentical(const CFsBase& other) const override;
    bool IsSameFill(const CFsBase& other) const override;
    CFsBase* Blend(const CFsBase& other, int i, int n) const override;
    COLORREF GetTintedColour() const;

private:
    COLORREF m_colour { 0x404040 };
};

class CFsGraduated : public CFsBase
{
    DECLARE_SERIAL(CFsGraduated)
public:
    CFsGraduated();

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    COLORREF GetColour() const override;
    COLORREF GetInkColour(int index) const override;
    int GetInkCount() const override { return m_stops.GetSize(); }
    void SetInkColour(int index, COLORREF colour) override;
    bool IsSameFill(const CFsBase& other) const override;
    CFsBase* Blend(const CFsBase& other, int i, int n) const override;

    // The colour at position a of a gradient laid over n units.
    COLORREF ColourAt(int a, int n) const;
    // A stop's colour with its shade and the fill's intensity.
    COLORREF EvaluatedColour(int index) const;

    void Reset(COLORREF colour);
    void AddStop(COLORREF colour, int shade, int position);
    void RemoveStop(int index) { m_stops.RemoveAt(index); }
    int GetPosition(int index) const { return m_stops[index].position; }
    void SetPosition(int index, int position) { m_stops[index].position = position; }
    int GetShade(int index) const { return m_stops[index].shade; }
    void SortStops();
    int GetBandCount() const { return m_bands; }
    void SetBandCount(int bands) { m_bands = bands; }

protected:
    // The stops of step i of n between this fill and other, into result.
    void MergeStops(const CFsGraduated& other, int i, int n, CFsGraduated& result) const;

    CKArray<CGradInk> m_stops;
    int m_bands { 40 };
};

class CFsLinear : public CFsGraduated
{
    DECLARE_SERIAL(CFsLinear)
public:
    CFsLinear() = default;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override { return L"Linear"; }
    bool IsIdentical(const CFsBase& other) const override;
    bool IsSameFill(const CFsBase& other) const override;
    void Rotate(int angle) override;
    CFsBase* Blend(const CFsBase& other, int i, int n) const override;

    int GetAngle() const { return m_angle; }
    void SetAngle(int angle) { m_angle = static_cast<unsigned short>(angle); }

private:
    unsigned short m_angle { 9000 };
};

class CFsRadial : public CFsGraduated
{
    DECLARE_SERIAL(CFsRadial)
public:
    CFsRadial() = default;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override { return L"Radial"; }
    bool IsIdentical(const CFsBase& other) const override;
    bool IsSameFill(const CFsBase& other) const override;
    void Rotate(int angle) override;
    CFsBase* Blend(const CFsBase& other, int i, int n) const override;

    // In 1/200 of the width and height of the bounds, from their centre.
    CPoint GetCentreOffset() const { return m_centre; }
    void SetCentreOffset(const CPoint& centre) { m_centre = centre; }
    // The centre and the radius to the farthest corner over a rectangle.
    void GetGeometry(const CRect& rect, CPoint& centre, int& radius) const;

private:
    CPoint m_centre { 0, 0 };
};
