// The drop shadows of the older object model: a colour, an opacity, a blur
// and a transform mapping the object onto its shadow. CSsSimple offsets and
// scales the object, CSsSlanted also shears it, CSsNone is no shadow.
#pragma once

#include "model/fills/WinDEFillSolid.h"
#include "model/objects/ObjectWa.h"

#include <Q2DLtGeneral.h>

#include <memory>

class CSsBase : public CObjectWa
{
    DECLARE_SERIAL(CSsBase)
public:
    CSsBase();
    ~CSsBase() override;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    virtual bool IsNone() const { return false; }
    virtual Q2DLtGeneral GetShadowTransform() const { return Q2DLtGeneral(); }
    // A new shadow for step i of n of a blend to other (the caller's).
    virtual CSsBase* Blend(const CSsBase& other, int i, int n) const;
    // The reference rectangle under the shadow transform, grown by half the blur.
    virtual CRect GetRectBounds() const;

    const CRect& GetReference() const { return m_reference; }
    void SetReference(const CRect& rect) { m_reference = rect; }
    const CRefColour& GetColour() const { return m_colour->GetColour(); }
    void SetColour(const CRefColour& colour) { m_colour->SetColour(colour); }
    int GetOpacity() const { return m_opacity; }
    void SetOpacity(int opacity) { m_opacity = opacity; }
    int GetBlur() const { return m_blur; }
    void SetBlur(int blur) { m_blur = blur; }

private:
    CRect m_reference { 0, 0, 0, 0 };
    std::unique_ptr<WinDEFillSolid> m_colour;
    int m_opacity { 127 };
    int m_blur { 0 };
};

class CSsSimple : public CSsBase
{
    DECLARE_SERIAL(CSsSimple)
public:
    CSsSimple() = default;

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    Q2DLtGeneral GetShadowTransform() const override;
    CSsBase* Blend(const CSsBase& other, int i, int n) const override;

    void SetOffset(int x, int y) { m_offsetX = x, m_offsetY = y; }
    void SetScale(int x, int y) { m_scaleX = x, m_scaleY = y; }
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }
    int GetScaleX() const { return m_scaleX; }
    int GetScaleY() const { return m_scaleY; }

protected:
    // Offsets and scales of step i of n between this shadow and other.
    void Interpolate(const CSsSimple& other, int i, int n, CSsSimple& result) const;
    // The offsets in document units of the reference rectangle.
    CPoint OffsetAmount() const;

    int m_offsetX { 0 }, m_offsetY { 0 };  // percent of the reference's smaller side
    int m_scaleX { 100 }, m_scaleY { 100 };  // percent
};

class CSsSlanted : public CSsSimple
{
    DECLARE_SERIAL(CSsSlanted)
public:
    CSsSlanted();

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;
    Q2DLtGeneral GetShadowTransform() const override;
    CSsBase* Blend(const CSsBase& other, int i, int n) const override;

    int GetShearX() const { return m_shearX; }
    int GetShearY() const { return m_shearY; }
    void SetShear(int x, int y) { m_shearX = static_cast<unsigned short>(x), m_shearY = static_cast<unsigned short>(y); }

private:
    unsigned short m_shearX { 31500 };  // hundredths of a degree
    unsigned short m_shearY { 0 };
};

class CSsNone : public CSsBase
{
    DECLARE_SERIAL(CSsNone)
public:
    CSsNone() = default;

    bool IsNone() const override { return true; }
    CSsBase* Blend(const CSsBase& other, int i, int n) const override;
    CRect GetRectBounds() const override { return CRect(0, 0, 0, 0); }
};
