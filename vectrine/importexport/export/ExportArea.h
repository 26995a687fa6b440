// The part of a drawing an export writes, by the options' region: its extent
// in drawing units and whether image slices and hotspots lie in it.
#pragma once

#include <atltypes.h>

class CVectrineDoc;

struct ExportArea
{
    CRect extent { 0, 0, 0, 0 };
    bool slices { false };
    bool hotspots { false };
};

// Region 0 is the spread's pages, 1 and 2 the selection's bounding box (the
// whole page when nothing is selected). A vector format writes no web
// objects, so none count for it. Slices and hotspots are looked for among
// the selected objects for region 2, in the whole document otherwise, and
// within the selection's box for regions 1 and 2.
ExportArea MeasureExportArea(CVectrineDoc& doc, int spreadIndex, int region, bool vectorFormat);

// Pixels of an extent at a resolution, rounded up.
int ExportPixels(int dpi, int extent);
