// The snap grid: a slice per axis (origin and spacing), major periods, the
// visible flag, style and colour. Kept in the registry under "Preferences",
// value "Snap Grid"; the preferences own the grid that new views copy. It
// draws itself with a spacing adapted to the zoom.
#pragma once

#include "model/settings/ConfigurableFromRegistry.h"
#include "view/snap/SnapGridSlice.h"

#include <QuarnGDI/QuarnGDIForward.h>
#include <atltypes.h>

class CSnapGrid : public CObject, public CConfigurableFromRegistry
{
    DECLARE_SERIAL(CSnapGrid)
public:
    enum Axis { Horizontal = 0, Vertical = 1 };
    // Style bits: 0 dots, bit 0 solid lines, bit 1 alone dashed lines.
    enum : DWORD { StyleSolid = 1, StyleDashed = 2, StyleMask = 3 };
    // Screen pixels between drawn lines at the least (a tenth of an inch).
    static constexpr double kMinimumInches = 0.1;

    CSnapGrid();
    CSnapGrid(const CSnapGrid& other);
    CSnapGrid& operator=(const CSnapGrid& other);

    CString GetKeyName() const override;
    CString GetValueName() const override;
    CRuntimeClass* GetSerialClass() const override { return GetRuntimeClass(); }
    // Both slices, then the visible byte; the colour and style follow from
    // schema 2 on. A spacing that is 0, negative or not a number makes the
    // value unreadable.
    void Serialize(CArchive& ar) override;
    // Both slices back to their defaults, not visible.
    void SetDefaults() override;

    CSnapGridSlice& GetSlice(int axis) { return axis == Vertical ? m_vertical : m_horizontal; }
    const CSnapGridSlice& GetSlice(int axis) const { return axis == Vertical ? m_vertical : m_horizontal; }
    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL visible) { m_bVisible = visible; }
    void SetOrigin(int x, int y);
    CPoint GetOrigin() const { return CPoint(m_horizontal.GetOrigin(), m_vertical.GetOrigin()); }
    // Periods below 1 count as 1.
    int GetMajorPeriod(int axis) const;
    void SetMajorPeriod(int axis, int period) { m_nMajorPeriod[axis == Vertical ? 1 : 0] = period; }
    DWORD GetStyle() const { return m_dwStyle; }
    void SetStyle(DWORD style) { m_dwStyle = style; }
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }
    // The colour of minor lines: each channel 1.2 times, at most 240.
    COLORREF GetMinorColour() const;

    // Draws over the part of the spread rectangle the stack shows, when
    // visible and drawing to the screen (draw mode 0).
    void Draw(QuarnGDI::CRenderContextStack* pStack, const CRect& spreadRect) const;
    // The least distance between drawn lines, in document units, for the
    // stack's current transform and the screen's resolution.
    static double GetMinimumDrawDistance(const QuarnGDI::CRenderContextStack& stack);

private:
    void DrawDots(QuarnGDI::CRenderContextStack& stack, const double first[2], const int count[2],
                  const double spacing[2]) const;
    void DrawLines(QuarnGDI::CRenderContextStack& stack, const CRect& area, const double first[2],
                   const int count[2], const double spacing[2]) const;

    CSnapGridSlice m_horizontal { Horizontal };
    CSnapGridSlice m_vertical { Vertical };
    int m_nMajorPeriod[2] { 5, 5 };
    BOOL m_bVisible { TRUE };
    DWORD m_nFlag { 1 };
    DWORD m_dwStyle { StyleSolid };
    COLORREF m_colour { 0xBEB4B4 };
};
