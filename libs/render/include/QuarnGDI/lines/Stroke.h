// CStroke: what a stroke line style draws with: a brush (shared; may be
// none, then the stroke is drawn with the pen's fill alone) and the pen
// pressure along the line.
#pragma once
#include <Kernel/Ptr.h>
#include "Stroke_Brush.h"
#include "Stroke_Pressure.h"

namespace QuarnGDI {

class CStroke {
public:
    CStroke();
    CStroke(const CStroke &other);
    CStroke &operator=(const CStroke &other);
    ~CStroke();

    CStroke_Brush *GetBrush() const { return m_brush.Get(); }
    // Shared, not copied (null: none).
    void SetBrush(CStroke_Brush *pBrush) { m_brush = pBrush; }
    const CStroke_Pressure &GetPressure() const { return m_pressure; }
    CStroke_Pressure &GetPressure() { return m_pressure; }
    void SetPressure(const CStroke_Pressure &pressure) { m_pressure = pressure; }

    // Same brush (by identity) and pressure.
    bool operator==(const CStroke &other) const;
    bool operator!=(const CStroke &other) const { return !(*this == other); }
    UINT GetHash() const;

    // Own schema, the pressure, then the brush as an archive object (or
    // null): brushes shared by several strokes are written once.
    void Serialize(CArchive &ar);

private:
    Kernel::CPtr<CStroke_Brush> m_brush;
    CStroke_Pressure m_pressure;
};

}  // namespace QuarnGDI
