// How a distance on the page relates to a distance in the world the drawing
// shows: a page value in page units stands for a world value (in document
// units) shown in world units. The document keeps one; the registry holds
// the default.
#pragma once

#include "model/settings/ConfigurableFromRegistry.h"

#include <afx.h>

class CDrawingScale : public CObject, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CDrawingScale)
public:
    CDrawingScale();
    CDrawingScale(const CDrawingScale& other);
    CDrawingScale& operator=(CDrawingScale other);
    bool operator==(const CDrawingScale& other) const;

    // World distance over page distance, both in inches.
    double GetScale() const;
    // A 1:1 scale in the unit.
    void SetUnit(int unit);
    // Keeps the scale with a page value of 1.
    void Normalise();
    bool IsScaled() const;
    // The units as unit-list indexes, with ratio 1 and the scale.
    void GetPageUnitAndRatio(int& unitIndex, double& ratio) const;
    void GetScaleUnitAndRatio(int& unitIndex, double& ratio) const;

    int GetPageUnit() const { return m_nPageUnit; }
    int GetWorldUnit() const { return m_nWorldUnit; }
    double GetPageValue() const { return m_dPageValue; }
    double GetWorldValue() const { return m_dWorldValue; }
    void Set(int pageUnit, double pageValue, int worldUnit, double worldValue);

    void Serialize(CArchive& ar) override;

    // As a settings object.
    CString GetKeyName() const override;
    CString GetValueName() const override;
    CRuntimeClass* GetSerialClass() const override;
    void SetDefaults() override;

private:
    void Swap(CDrawingScale& other) noexcept;

    int m_nPageUnit;
    int m_nWorldUnit;
    double m_dPageValue;
    double m_dWorldValue;
};
