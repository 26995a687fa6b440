// CCreateContourCt: Create Contour on the Tools menu. The single selected
// object's outline is flattened into rings, each ring is offset vertex by
// vertex (mitred corners, round ones at tips sharper than 30 degrees), the
// overlaps the offset makes are cleaned away and the surviving rings are
// fitted with curves into a new object: outside contours go directly behind
// the object, inside ones directly in front of it.
#pragma once

#include "commands/targets/BaseCt.h"
#include "model/objects/ObjectsForward.h"

#include <Q2DPolyPolygon.h>

class CPolyCurveDo;
class Q2DPolyCurve;
class QCProgress;

class CCreateContourCt : public CBaseCt
{
    DECLARE_DYNAMIC(CCreateContourCt)
public:
    CCreateContourCt();
    ~CCreateContourCt() override;

    // The distance in percent for the dialog's choice (0 Small, 1 Medium,
    // 2 Large, 3 Custom) and side.
    static int GetPercent(int choice, bool inside, int custom);
    // The contour distance for the object in document units: a percentage
    // of its bounds' diagonal, or of the font size for text; never below 100.
    static double GetDistance(const CBaseDo& object, int percent, bool inside);

    // The object's outline as closed rings without self-overlaps, outer
    // rings clockwise on the page and holes the other way.
    static void GetSourceRings(const CBaseDo& object, Q2DPolyPolygon& rings);
    // Moves every closed ring (first point repeated last) by the distance to
    // the side: +1 outward, -1 inward. Equal consecutive points are dropped
    // first; a ring left with fewer than three distinct points goes.
    static void OffsetRings(Q2DPolyPolygon& rings, double distance, int side);
    // Drops the points closer than 2500 units to the point kept after them,
    // keeping each ring's first and last point.
    static void RemoveClosePoints(Q2DPolyPolygon& rings);
    // The whole contour of the source rings as closed curves; false when no
    // ring survives.
    static bool BuildContour(const Q2DPolyPolygon& source, double distance, bool inside, Q2DPolyCurve& result,
                             double curveError, int smallSize, QCProgress* pProgress = nullptr);

    // The registry's "CurveError" (default 250) and "Smooth Small Curves"
    // (default 7200), section "Preferences".
    static double GetCurveError();
    static int GetSmallCurveSize();

    // Makes the contour of the single selected object at the percentage and
    // side, as one undoable step; false when nothing was added.
    bool CreateContour(int percent, bool inside);

protected:
    afx_msg void OnCreateContour();
    afx_msg void OnUpdateCreateContour(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool PrepareOutline();
    bool BuildAndAdd();

    Kernel::CPtr<CPolyCurveDo> m_curveCopy;
    Q2DPolyPolygon m_sourceRings;
    bool m_bInside { false };
    int m_nPercent { 0 };
    double m_distance { 0.0 };
};
