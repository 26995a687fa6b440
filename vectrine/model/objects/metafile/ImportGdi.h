// CImportGdi: the base of the metafile readers. It owns the list the import
// fills and builds every kind of object they make (lines and polygons as
// curves, rectangles and ellipses as QuickShapes, bitmaps as pictures),
// styled from the pen and brush selected in the playback device context.
// Points reach the builders in document units (72000 to the inch).
#pragma once

#include "model/objects/ObjectsForward.h"

#include <Common/Progress.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <afx.h>
#include <atltypes.h>

#include <memory>
#include <vector>

class CDIBitmap;
class CResourceBitmap;
class CTransparentBitmap;

namespace Story {
class CRoot;
}

class CImportGdi
{
public:
    // Window origin and extent, viewport origin and extent.
    struct MappingState {
        LONG windowOrgX { 0 }, windowOrgY { 0 };
        LONG windowExtX { 1 }, windowExtY { 1 };
        LONG viewportOrgX { 0 }, viewportOrgY { 0 };
        LONG viewportExtX { 1 }, viewportExtY { 1 };
    };
    enum { ShapeRectangle = 0, ShapeEllipse = 1 };

    CImportGdi(CBaseDoVector& objects, Story::CRoot* pRoot) : m_objects(objects), m_pRoot(pRoot) {}
    virtual ~CImportGdi();
    CImportGdi(const CImportGdi&) = delete;
    CImportGdi& operator=(const CImportGdi&) = delete;

    // A length in metafile units as document units.
    virtual double ConvertLength(double length) const { return length; }

    void AddPolyline(const POINT* pPoints, int count, HDC hdc, bool closed);
    // counts[i] points each, taken in turn.
    void AddPolyPolygon(const POINT* pPoints, const int* pCounts, int polygons, HDC hdc);
    void AddQuickShape(const CRect& rect, int shape, HDC hdc);
    // The rectangle in the device context's background colour, no line.
    void AddBackground(const CRect& rect, HDC hdc);
    // Nothing without a bitmap.
    void AddBitmap(const CRect& rect, QuarnGDI::CLtBitmap* pBitmap);
    void AddBitmapFromFile(const CRect& rect, const CResourceBitmap& picture);
    void AddDib(const CRect& rect, const CDIBitmap& picture);
    // The mask's white becomes transparent.
    void AddMaskedDib(const CRect& rect, const CTransparentBitmap& picture);

    void ApplyGdiStyle(CBaseDo* pObject, HDC hdc, bool useBrush) const;

    // One artistic text object from a text record, in the font, text colour
    // and alignment selected in the device context, at a point in document
    // units. The reader's mapping scales metafile units by sx and sy (the
    // font's size and the advances follow them; the object itself is never
    // scaled) and may turn by a further angle (degrees, anticlockwise as
    // seen). With advances (one per character, metafile units) the letter
    // spacing makes the text as wide as they are, else the context's
    // character extra spaces it. Nothing for empty text or an import without
    // a text root.
    void AddText(const CString& text, const std::vector<double>* pAdvances, POINT point, HDC hdc, double sx, double sy,
                 double turn);
    // An 8-bit string of a record as text, in the code page of the font's
    // character set.
    static CString TextFromBytes(const BYTE* pBytes, size_t count, HDC hdc);

    // The progress of one import, shown as "Importing Metafile" in the main
    // window's status bar: from 0 to the end, advanced by each record's size.
    void BeginProgress(int end);
    void AdvanceProgress(int n);
    void EndProgress();
    const QCProgress* GetProgress() const { return m_pProgress.get(); }

protected:
    // The reusable point buffer, grown to hold count points.
    POINT* Points(size_t count);

private:
    void Append(CBaseDo* pObject);

    CBaseDoVector& m_objects;
    Story::CRoot* m_pRoot;
    std::vector<POINT> m_points;
    std::unique_ptr<QCProgress> m_pProgress;
};

// Imported coordinates stay within +-2^29 units (some 7000 inches), so that
// widths and heights of anything built never overflow.
constexpr long long ImportCoordinateLimit = 1LL << 29;
LONG ClampImportCoordinate(long long v);
// Mapping arithmetic shared by the readers: a x b / c in 64 bits, clamped as
// coordinates are; a divisor of 0 counts as 1.
LONG ImportMulDiv(LONG a, LONG b, LONG c);
