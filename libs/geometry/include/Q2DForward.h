// Forward declarations of the 2-D geometry library's classes, for headers
// that only pass them around by reference or pointer.
#pragma once

class CPoint;
class CSize;
class CRect;
class CArchive;

class Q2DMatrix3x3;
class Q2DDblPoint;
class Q2DDblSize;
class Q2DDblRect;
class Q2DDblQuad;

class Q2DLtBase;
class Q2DLtGeneral;
class Q2DLtPlanar;
class Q2DLtScale;
class Q2DLtTranslate;
class Q2DLtRotate;

class Q2DArrayPoint;
class Q2DPolyPolygon;
class Q2DOutline;

class Q2DCurve;
class Q2DPolyCurve;
class Q2DPolyPolyCurve;
class Q2DQuickShape;
class Q2DQuickShapeHandles;
class Q2DQuickShapeKind;
class Q2DQuickShapeParam;
struct Q2DQuickShapeHandleSpec;
class Q2DQuickShapesLibrary;

class Q2DGeometry;
class Q2DParametricBezier;
