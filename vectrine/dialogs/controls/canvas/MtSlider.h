// CMtSlider: a slider drawn on the canvas by a tool, in the view's layout
// units: a track from a start to an end point and a knob whose place along
// the track is the value (0 to 1). Only the x of a drag counts.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>
#include <atltypes.h>

class CMtSlider
{
public:
    // Pixels of the cross lines at the track's ends and the knob's side.
    static constexpr int kEndTick = 3;
    static constexpr int kKnob = 7;

    void SetTrack(const CPoint& start, const CPoint& end);
    const CPoint& GetStart() const { return m_start; }
    const CPoint& GetEnd() const { return m_end; }
    // Clamped into 0 to 1.
    void SetValue(double value);
    double GetValue() const { return m_dValue; }
    // The value under the point; a track with no width keeps the value.
    void DragTo(const CPoint& point);
    CPoint GetKnobPoint() const;

    // Inverting, so that a second draw takes it off: the track with its end
    // ticks and the knob, on the stack's device context.
    void Draw(QuarnGDI::CRenderContextStack& stack) const;

private:
    CPoint m_start { 0, 0 };
    CPoint m_end { 0, 0 };
    double m_dValue { 0 };
};
