// How the tools draw and edit: smoothing, real-time editing, the curve
// tool's mode, nudging, blends, the contour dialog's last values and the
// documents' undo depth.
#pragma once

#include <afx.h>

class CToolPrefs
{
public:
    BOOL IsSmoothCurves() const { return m_bSmoothCurves; }
    int GetFreehandSmoothness() const { return m_nFreehandSmoothness; }
    int GetPaintbrushSmoothness() const { return m_nPaintbrushSmoothness; }
    BOOL IsRealTimeEditing() const { return m_bRealTimeEditing; }
    int GetBlendSteps() const { return m_nBlendSteps; }
    int GetCurveCreateMode() const { return m_nCurveCreateMode; }
    int GetNudgeDistance() const { return m_nNudgeDistance; }
    void SetSmoothCurves(BOOL on) { m_bSmoothCurves = on; }
    void SetFreehandSmoothness(int value) { m_nFreehandSmoothness = value; }
    void SetPaintbrushSmoothness(int value) { m_nPaintbrushSmoothness = value; }
    void SetRealTimeEditing(BOOL on) { m_bRealTimeEditing = on; }
    void SetBlendSteps(int steps) { m_nBlendSteps = steps; }
    // Outside 0 to 2: 2.
    void SetCurveCreateMode(int mode) { m_nCurveCreateMode = mode < 0 || mode > 2 ? 2 : mode; }
    void SetNudgeDistance(int distance) { m_nNudgeDistance = distance; }

    // Kept between uses of the contour dialog, never stored.
    int GetContourKind() const { return m_nContourKind; }
    int GetContourValue1() const { return m_nContourValue1; }
    int GetContourValue2() const { return m_nContourValue2; }
    void SetContourKind(int kind) { m_nContourKind = kind; }
    void SetContourValue1(int value) { m_nContourValue1 = value; }
    void SetContourValue2(int value) { m_nContourValue2 = value; }

    // Every open document takes a new depth.
    int GetUndoOrderingLevel() const { return m_nUndoOrderingLevel; }
    void SetUndoOrderingLevel(int levels);

private:
    friend class CPreferences;

    BOOL m_bSmoothCurves { FALSE };
    int m_nFreehandSmoothness { 0 };
    int m_nPaintbrushSmoothness { 0 };
    BOOL m_bRealTimeEditing { FALSE };
    int m_nBlendSteps { 0 };
    int m_nCurveCreateMode { 0 };
    int m_nNudgeDistance { 0 };
    int m_nContourKind { 0 };
    int m_nContourValue1 { 0 };
    int m_nContourValue2 { 0 };
    int m_nUndoOrderingLevel { 1 };
};
