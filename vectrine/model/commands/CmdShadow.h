// CCmdShadow: changes one part of the drop shadow of every selected object
// (its opacity, colour, blur, or the slant of one of its axes) and puts the
// former values back on undo. Consecutive edits of the same part of one
// selection merge, so a slider drag is one step. An object without a drop
// shadow is left alone.
#pragma once

#include "model/commands/CmdSelection.h"

#include <afxwin.h>

#include <optional>
#include <vector>

namespace Raster {
class CShadowEffect;
}

// What a shadow command sets or keeps of a drop shadow. The axis angles are
// anticlockwise, in radians; the slant is the shadow's exact linear part,
// kept so that undo gives back what was there, not a recomputation of it.
struct ShadowAtts
{
    LONG opacity { 0 };
    COLORREF colour { 0 };
    double blur { 0.0 };
    double yAxisAngle { 0.0 };
    double xAxisAngle { 0.0 };
    double slant[4] { 1.0, 0.0, 0.0, 1.0 };

    static ShadowAtts Of(const Raster::CShadowEffect& shadow);
};

class CCmdShadow : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdShadow)
public:
    enum Kind { Opacity = 0, Colour = 1, Blur = 2, ShearX = 3, ShearY = 4 };

    // Kind ShearX takes its angle in yAxisAngle, ShearY in xAxisAngle.
    CCmdShadow(Kind kind, const ShadowAtts& value);
    ~CCmdShadow() override;

    CString GetDescription(int maxLength) const override;
    bool IsEdit() const override { return true; }
    QCCmd* Clone() const override;
    bool CanMerge(const QCCmd* newer) const override;
    void Merge(QCCmd* newer) override;
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    Kind GetKind() const { return m_kind; }
    const ShadowAtts& GetValue() const { return m_value; }
    // Sets the axes' angles, keeping their lengths and the offset.
    static void SetAxes(Raster::CShadowEffect& shadow, double yAxisAngle, double xAxisAngle);

private:
    Kind m_kind;
    ShadowAtts m_value;
    // One per selected object in selection order; none without a shadow.
    std::vector<std::optional<ShadowAtts>> m_saved;
};
