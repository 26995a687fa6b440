// CImageMapDo: a hotspot, a clickable area of the exported page's image map.
// Its outline is any curve (rectangle, ellipse or polygon).
#pragma once

#include "model/objects/WebDo.h"

class Q2DPolyCurve;

class CImageMapDo : public CWebDo
{
    DECLARE_SERIAL(CImageMapDo)
public:
    enum { ContextId = 33263 };

    CImageMapDo() = default;
    // Both take the hotspot look.
    explicit CImageMapDo(const Q2DCurve& curve);
    explicit CImageMapDo(const Q2DPolyCurve& curves);

    void Serialize(CArchive& ar) override;
    CString GetTypeName() const override;
    int GetContextId() const override { return ContextId; }

    void ApplyHotspotLook();
};
