// Forward declarations of the rendering library, for headers that only pass
// its classes around by reference or pointer.
#pragma once

// Introduces class names as incomplete types, so a header can declare pointers, references and
// function signatures without pulling in the full definitions. Code that creates an object,
// derives from a class, reads a member or takes its size must include the defining header. Each
// name has to sit in the same namespace as its definition, or it declares a separate type.
class CArchive;
class CRect;
class CPoint;
class Q2DLtBase;
class Q2DLtGeneral;
class Q2DDblPoint;
class Q2DArrayPoint;
class Q2DPolyPolygon;
class Q2DOutline;
class Q2DCurve;
class Q2DPolyCurve;
class Q2DPolyPolyCurve;
class QCInterpolater;

namespace Kernel {
// Declared inside Kernel because a global CBaseBitmap would be an unrelated type.
class CBaseBitmap;
}

namespace QuarnGDI {

class CColour;
class CRGBColour;
class CMonoColour;
class CCMYKColour;
class CRegistrationColour;
class CRefColour;
class CColourVisitor;
class CColourIntPair;
class ColourIntPairs;
class CGDIColourTransform;
class CColourSpaceTransform;

class CFill;
class CFillNone;
class CFillSolid;
class CFillGradient;
class CFillLinear;
class CFillRadial;
class CFillEllipse;
class CFillConical;
class CFillSquare;
class CFillThreeColour;
class CFillFourColour;
class CFillFractal;
class CFillBitmap;
class CFillBitmapMesh;
class CFillDiscreteMesh;
class CMeshNet;
class CTransparencyNone;
class CTransparencyFlat;
class CTransparencyLinear;
class CTransparencyRadial;
class CTransparencyEllipse;
class CTransparencyConical;
class CTransparencySquare;
class CTransparencyThreePoint;
class CTransparencyFourPoint;
class CTransparencyFractal;
class CTransparencyBitmap;
class CFillTween;
class CGradientFill;
class CGradientFillWithTransparency;
class CGradientColPos;
class CTransparencyTween;
class CFillPainter;
// Keep struct here if the definition says struct: Microsoft's compiler encodes the keyword in
// mangled names, so a mismatch can break linking.
struct CPaintSetup;

class CLineStyle;
class CLineStyleNone;
class CLineStyleSolid;
class CLineStyleDashed;
class CLineStyleCalligraphic;
class CLineStyleChain;
class CLineStyleVisitor;
class CObjectsLineVisitor;
class CChain;
class CLineStyleStroke;
class CStroke;
class CStroke_Brush;
class CStrokeVectorDesc;
class CStrokeVectorItem;
class CStroke_Pressure;
class CStrokeHelper;
class CPressureProfile;
struct CStrokeRepeatArea;

class CLtBitmap;

class CRenderContext;
class CBitmapRC;
class CDrawModeColourCount;
class CAlphaBitmapRC;
class CVectorRC;
// CDrawState holds just a pointer to this, but CClipSession calls PushClip and PopClip inline and
// so needs the full definition.
class CRenderContextStack;
class CCurveCache;
class CRenderer;
class CTransparencyAttributes;
class CTransformSession;
class CBrushSession;
class CPenSession;
class CClipSession;
class CRecolourSession;
class CClipMask;
class CScreenRC;
class CLocalScreenRC;
class CDeviceSession;
class CFontSession;
class CDeviceContextRC;
class CWindowsMetaFileRC;
class CMetafile;
class CEnhMetafile;
class CPrinterRC;
// The derivation from CPrinterRC is not visible here; converting a CPdfRC pointer to its base, or
// deleting through one, needs PrinterRC.h.
class CPdfRC;
class CPDFDevice;
class CColourRC;
class CPickedColourStack;
struct CTextRun;

}  // namespace QuarnGDI
