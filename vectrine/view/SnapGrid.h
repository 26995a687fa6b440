// The snap-grid settings: per axis an origin and a spacing, whether the grid
// is drawn, its style bits and colour. Kept in the registry under
// "Preferences", value "Snap Grid". The preferences own the default grid
// that new views take.
#pragma once

#include "core/ConfigurableFromRegistry.h"

class CSnapGrid : public CObject, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CSnapGrid)
public:
    CSnapGrid();
    CSnapGrid(const CSnapGrid& other);
    // Copies the stored settings only; the others stay.
    CSnapGrid& operator=(const CSnapGrid& other);

    CString GetKeyName() const override;
    CString GetValueName() const override;
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    void Serialize(CArchive& ar) override;
    void SetDefaults() override;

    enum Axis { Horizontal = 0, Vertical = 1 };

    int m_nOrigin[2];
    float m_fSpacing[2];
    BOOL m_bVisible;
    DWORD m_dwStyle;
    COLORREF m_colour;

    // Settings of the grid in a view, not stored.
    BOOL m_bSnapActive { FALSE };
    int m_nSnapTolerance { 0 };
    BOOL m_bDirty { FALSE };
};
