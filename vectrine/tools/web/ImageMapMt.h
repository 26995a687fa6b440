// CImageMapMt: the base of the hotspot tools. While one is current the
// spread's web layer is shown; leaving it hides the layer again unless the
// preferences keep it on view. Each finished shape becomes a hotspot.
#pragma once

#include "tools/BaseMt.h"

class Q2DCurve;

class CImageMapMt : public CBaseMt
{
public:
    ~CImageMapMt() override = default;

    void Activate(CVectrineView* pView) override;
    void Deactivate(CVectrineView* pView) override;

    // Shows (or, leaving, hides) the web layer of the spread.
    static void ShowWebLayer(CVectrineView* pView, int spread);
    static void HideWebLayer(CVectrineView* pView, CVectrineDoc* pDoc, int spread);

protected:
    CImageMapMt() = default;
    // A hotspot of the curve (spread units) added as one step.
    void AddHotspot(int spread, const Q2DCurve& curve);
};
