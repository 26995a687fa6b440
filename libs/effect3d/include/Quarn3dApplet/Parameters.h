// Q3dApplet::Parameters: the settings of one instant 3-D effect: how deep the
// outline is extruded and in which direction on the page, and where the
// light comes from. A value; its archive form is its own record.
#pragma once

#include <afx.h>

namespace Q3dApplet {

class Parameters
{
public:
    static constexpr LONG s_nSchema = 1;
    // Deeper extrusions are refused when read: far beyond any page.
    static constexpr double s_dMaxDepth = 7200000.0;

    bool operator==(const Parameters& other) const;
    bool operator!=(const Parameters& other) const { return !(*this == other); }

    // Document units (72000 an inch).
    double GetDepth() const { return m_depth; }
    void SetDepth(double depth) { m_depth = depth; }
    // Degrees anticlockwise from the right on the page.
    double GetDirection() const { return m_direction; }
    void SetDirection(double degrees) { m_direction = degrees; }
    // The light's angle on the page and its height above it, in degrees.
    double GetLightAngle() const { return m_lightAngle; }
    double GetLightElevation() const { return m_lightElevation; }
    void SetLight(double angle, double elevation)
    {
        m_lightAngle = angle;
        m_lightElevation = elevation;
    }
    // The light every side gets whatever its direction, 0 to 1.
    double GetAmbient() const { return m_ambient; }
    void SetAmbient(double ambient) { m_ambient = ambient; }

    // The rotate-3-D tool's drag in progress: a turn of the direction and a
    // change of the depth drawn on top of the settings, never stored. Handing
    // parameters to an effect ends the drag (both become 0).
    double GetDragTurn() const { return m_dragTurn; }
    double GetDragDepth() const { return m_dragDepth; }
    void SetDrag(double turn, double depth)
    {
        m_dragTurn = turn;
        m_dragDepth = depth;
    }

    // The extrusion as a page vector in document units (y down), drag included.
    void GetExtrusion(double& dx, double& dy) const;

    // Schema (32-bit, 1), depth, direction, light angle, light elevation and
    // ambient (doubles). Another schema, a value that is not a number, a
    // depth outside 0 to s_dMaxDepth or an ambient outside 0 to 1 is refused.
    void Serialize(CArchive& ar);

private:
    double m_depth { 14400.0 };
    double m_direction { 315.0 };
    double m_lightAngle { 135.0 };
    double m_lightElevation { 45.0 };
    double m_ambient { 0.35 };
    double m_dragTurn { 0.0 };
    double m_dragDepth { 0.0 };
};

} // namespace Q3dApplet
