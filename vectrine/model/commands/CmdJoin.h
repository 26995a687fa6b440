// CCmdJoin: the Join commands Add, Subtract and Intersect. The outlines of the
// selected objects are flattened, combined one after another from the back
// to the front, and fitted with curves again into one new object that takes
// the back-most object's attributes and the place of the selection, as one
// undo step.
#pragma once

#include <afxstr.h>

class CSelection;
class CVectrineDoc;
class QCProgress;
class Q2DPolyCurve;
class Q2DPolyPolygon;

class CCmdJoin
{
public:
    enum Operation { Add = 0, Subtract = 1, Intersect = 2 };

    // The operation is one of the three above (anything else joins nothing).
    CCmdJoin(CVectrineDoc& doc, int operation);

    // Two or more objects, no web object, and every one a filled object with
    // a closed outline.
    static bool CanJoin(const CSelection& selection);

    // Joins the document's selection; false, with the document unchanged,
    // when the selection cannot be joined or the clipping fails.
    bool Execute();

    // The description of the step: "Add", "Subtract" or "Intersect".
    CString GetDescription() const;

    // The polygon work alone, for outlines already flattened: the rings of
    // each outline in stacking order, back first. result receives the fitted
    // curves; false when an outline is missing or a clip fails. A progress
    // object, when given, runs over the rings as they are fitted.
    static bool JoinPolygons(const Q2DPolyPolygon* const* outlines, int count, int operation, Q2DPolyCurve& result,
                             double curveError, int smallSize, QCProgress* pProgress = nullptr);
    // The clipper's operation code for a Join operation (-1 for none).
    static int ClipOperation(int operation);

    // The registry's "CurveError" and "Smooth Small Curves" (section
    // "Preferences"), with their defaults 100 and 7200.
    static double GetCurveError();
    static int GetSmallCurveSize();

private:
    CVectrineDoc& m_doc;
    int m_operation;
};
