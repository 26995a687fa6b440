// CHPGLRenderContext: what the host draws the exported page into. Every
// curve, polygon, polyline and text outline becomes pen-up and pen-down
// moves in the plotter file, drawn with the pen whose named colour is
// nearest the colour being drawn; curves are flattened to the settings'
// curve resolution and bitmaps are not plotted. Device units are document
// units (72000 an inch) with the page's top-left corner at (0, 0).
#pragma once

#include "HPGLSettings.h"

#include <QuarnGDI/contexts/VectorRC.h>

namespace QuarnHPGL {

class CHPGLFile;

class CHPGLRenderContext : public QuarnGDI::CVectorRC
{
public:
    CHPGLRenderContext(CHPGLSettings* pSettings, const CSize& pageSize);
    ~CHPGLRenderContext() override;

    void SetFile(CHPGLFile* pFile) { m_pFile = pFile; }

    // A device point in plotter inches, y growing upwards from the origin.
    Q2DDblPoint ToPlotter(const POINT& point) const;
    // The pen (1 to 256) for a colour and line width, 0 when no pen has a
    // colour the table holds.
    int FindBestPen(COLORREF colour, double lineWidth) const;

protected:
    void Curve(const Q2DCurve& curve) override;
    void Polygon(const Q2DArrayPoint& points) override;
    void PolyPolygon(const Q2DArrayPoint& points, const CArray<int>& counts) override;
    void PolyLine(const Q2DArrayPoint& points) override;
    void DrawBitmap(const QuarnGDI::CLtBitmap&, const CRect&) override {}

private:
    void SelectBestPen();
    void Plot(const Q2DArrayPoint& points, bool closed);

    CHPGLFile* m_pFile { nullptr };
    int m_pageWidth;
    int m_pageHeight;
    CHPGLSettings* m_pSettings;
};

} // namespace QuarnHPGL
