/*
 * Turns a kind number into a new geometry object of the class that shows that kind. Kinds 0 to 30
 * have a class each, while kinds 31 to 36 share one class and differ by the file shape assigned to
 * it after construction. Callers get a base pointer and work through its virtual methods from then
 * on.
 */
#include "model/objects/quickshapes/QuickShapeInfo.h"

#include "model/objects/quickshapes/arrows/QuickShapeArrow.h"
#include "model/objects/quickshapes/arrows/QuickShapeChevron.h"
#include "model/objects/quickshapes/arrows/QuickShapeDoubleArrow.h"
#include "model/objects/quickshapes/balloons/QuickShapeCloud.h"
#include "model/objects/quickshapes/balloons/QuickShapeSpeech.h"
#include "model/objects/quickshapes/balloons/QuickShapeThought.h"
#include "model/objects/quickshapes/ellipses/QuickShapeCylinder.h"
#include "model/objects/quickshapes/ellipses/QuickShapeDonut.h"
#include "model/objects/quickshapes/ellipses/QuickShapeEllipse.h"
#include "model/objects/quickshapes/ellipses/QuickShapeMoon.h"
#include "model/objects/quickshapes/patterns/QuickShapeComb.h"
#include "model/objects/quickshapes/patterns/QuickShapeGrid.h"
#include "model/objects/quickshapes/patterns/QuickShapeGrill.h"
#include "model/objects/quickshapes/patterns/QuickShapeSpiral.h"
#include "model/objects/quickshapes/patterns/QuickShapeWave.h"
#include "model/objects/quickshapes/patterns/QuickShapeZigZag.h"
#include "model/objects/quickshapes/pictograms/QuickShapeBadge.h"
#include "model/objects/quickshapes/pictograms/QuickShapeClock.h"
#include "model/objects/quickshapes/pictograms/QuickShapeFace.h"
#include "model/objects/quickshapes/pictograms/QuickShapeHeart.h"
#include "model/objects/quickshapes/pictograms/QuickShapeTear.h"
#include "model/objects/quickshapes/pictograms/QuickShapeThermo.h"
#include "model/objects/quickshapes/radial/QuickShapePetal.h"
#include "model/objects/quickshapes/radial/QuickShapePolygon.h"
#include "model/objects/quickshapes/radial/QuickShapeStar.h"
#include "model/objects/quickshapes/radial/QuickShapeWeb.h"
#include "model/objects/quickshapes/rectangles/QuickShapeCorner.h"
#include "model/objects/quickshapes/rectangles/QuickShapeCross.h"
#include "model/objects/quickshapes/rectangles/QuickShapeCube.h"
#include "model/objects/quickshapes/rectangles/QuickShapeRectangle.h"
#include "model/objects/quickshapes/rectangles/QuickShapeTee.h"
#include "model/objects/quickshapes/file/QuickShapeFile.h"

// The caller owns the object returned and must check for null, which is the answer for negative
// kinds and for those above 36.
CQuickShapeInfo* CreateShapeInfo(int kind)
{
    // The case numbers are one numbering shared with other tables: the chevron class passes the
    // same 28 to its base constructor, GetKindName adds the kind to a string id, and the flyout
    // table lists kinds by it. Renumbering a case here alone would pair a class with another
    // kind's name and flyout position.
    switch (kind) {
    case 0: return new CQuickShapeRectangle;
    case 1: return new CQuickShapeEllipse;
    case 2: return new CQuickShapePolygon;
    case 3: return new CQuickShapeArrow;
    case 4: return new CQuickShapeDoubleArrow;
    case 5: return new CQuickShapeStar;
    case 6: return new CQuickShapeSpiral;
    case 7: return new CQuickShapeZigZag;
    case 8: return new CQuickShapeWave;
    case 9: return new CQuickShapeFace;
    case 10: return new CQuickShapeDonut;
    case 11: return new CQuickShapeGrid;
    case 12: return new CQuickShapeComb;
    case 13: return new CQuickShapeHeart;
    case 14: return new CQuickShapeClock;
    case 15: return new CQuickShapeCube;
    case 16: return new CQuickShapeCylinder;
    case 17: return new CQuickShapeCorner;
    case 18: return new CQuickShapeTee;
    case 19: return new CQuickShapeCross;
    case 20: return new CQuickShapeSpeech;
    case 21: return new CQuickShapeThought;
    case 22: return new CQuickShapeThermo;
    case 23: return new CQuickShapeMoon;
    case 24: return new CQuickShapeGrill;
    case 25: return new CQuickShapeWeb;
    case 26: return new CQuickShapeTear;
    case 27: return new CQuickShapeCloud;
    case 28: return new CQuickShapeChevron;
    case 29: return new CQuickShapeBadge;
    case 30: return new CQuickShapePetal;
    // Kinds without a class of their own leave the switch for the range test below.
    default:
        break;
    }
    if (kind >= 31 && kind <= 36) {
        auto* pFile = new CQuickShapeFile;
        // File shapes count from 0, so kind 31 takes shape 0 and kind 36 takes shape 5. The object
        // is given its shape before it is returned, so callers receive it already assigned.
        pFile->AssignFileShape(kind - 31);
        return pFile;
    }
    return nullptr;
}
