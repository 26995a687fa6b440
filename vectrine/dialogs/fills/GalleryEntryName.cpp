/*
 * Turns the class of a fill into a base name from the resources and numbers it until the gallery
 * has no such entry. Two ordered tables, one for fills and one for transparencies, pair a class
 * test with a string id, and BaseOf walks the chosen table. The dialogs call GalleryBaseName first
 * and hand its result to FirstFreeGalleryName, where an empty base passes straight through.
 */
#include "dialogs/fills/GalleryEntryName.h"

#include "model/tables/gallery/FillTable.h"

#include "Vectrine/FillsRes.h"

#include <Common/ResString.h>

#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>

namespace {

// True for classes derived from T too, which is why the order of the tables matters.
template <class T>
bool Is(const QuarnGDI::CFill& fill)
{
    return dynamic_cast<const T*>(&fill) != nullptr;
}

// The test is a plain function pointer, so the tables can hold instances of Is for different
// classes.
struct Kind {
    bool (*test)(const QuarnGDI::CFill&);
    UINT name;
};

// First match wins: a radial fill is also an elliptical one.
const Kind kFillKinds[] = {
    { &Is<QuarnGDI::CFillLinear>, IDS_GALLERY_BASE_LINEAR },     { &Is<QuarnGDI::CFillRadial>, IDS_GALLERY_BASE_RADIAL },
    { &Is<QuarnGDI::CFillThreeColour>, IDS_GALLERY_BASE_THREE }, { &Is<QuarnGDI::CFillFourColour>, IDS_GALLERY_BASE_FOUR },
    { &Is<QuarnGDI::CFillEllipse>, IDS_GALLERY_BASE_ELLIPSE },   { &Is<QuarnGDI::CFillSquare>, IDS_GALLERY_BASE_SQUARE },
    { &Is<QuarnGDI::CFillFractal>, IDS_GALLERY_BASE_PLASMA },    { &Is<QuarnGDI::CFillConical>, IDS_GALLERY_BASE_CONICAL },
    { &Is<QuarnGDI::CFillBitmap>, IDS_GALLERY_BASE_BITMAP },     { &Is<QuarnGDI::CFillDiscreteMesh>, IDS_GALLERY_BASE_MESH },
};

// Unlike the fill table, this one knows solid fills but no meshes, so a mesh transparency, like a
// solid fill, gets an empty base name. Radial must stay before elliptical here too.
const Kind kTransparencyKinds[] = {
    { &Is<QuarnGDI::CFillLinear>, IDS_GALLERY_BASE_LINEAR },     { &Is<QuarnGDI::CFillRadial>, IDS_GALLERY_BASE_RADIAL },
    { &Is<QuarnGDI::CFillEllipse>, IDS_GALLERY_BASE_ELLIPSE },   { &Is<QuarnGDI::CFillConical>, IDS_GALLERY_BASE_CONICAL },
    { &Is<QuarnGDI::CFillSolid>, IDS_GALLERY_BASE_SOLID },       { &Is<QuarnGDI::CFillFractal>, IDS_GALLERY_BASE_PLASMA },
    { &Is<QuarnGDI::CFillFourColour>, IDS_GALLERY_BASE_FOUR },   { &Is<QuarnGDI::CFillThreeColour>, IDS_GALLERY_BASE_THREE },
    { &Is<QuarnGDI::CFillSquare>, IDS_GALLERY_BASE_SQUARE },     { &Is<QuarnGDI::CFillBitmap>, IDS_GALLERY_BASE_BITMAP },
};

template <size_t N>
CString BaseOf(const Kind (&kinds)[N], const QuarnGDI::CFill& fill)
{
    for (const Kind& kind : kinds)
        if (kind.test(fill))
            return QCResString(kind.name);
    return CString();
}

} // namespace

CString GalleryBaseName(const QuarnGDI::CFill& fill, bool transparency)
{
    return transparency ? BaseOf(kTransparencyKinds, fill) : BaseOf(kFillKinds, fill);
}

CString FirstFreeGalleryName(const CFillTableBase& table, const CString& base)
{
    // Without this, a kind with no base name would be offered a bare number.
    if (base.IsEmpty())
        return base;
    // The first gap is taken: if "Linear 1" and "Linear 3" are held, the result is "Linear 2".
    for (int n = 1;; ++n) {
        CString name;
        name.Format(L"%s %d", static_cast<LPCWSTR>(base), n);
        if (table.FindByName(name) < 0)
            return name;
    }
}
