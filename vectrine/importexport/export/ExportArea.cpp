/*
 * Works out what part of a drawing an export covers: its extent comes from the selection or the
 * spread, and two visitor classes then look for slices and hotspots.
 */
#include "importexport/export/ExportArea.h"

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/web/WebObjectVisitor.h"

#include <cmath>

namespace {

constexpr double kExportUnitsPerInch = 72000.0;

template <class Visitor>
bool Finds(CVectrineDoc& doc, CSelection* pSelection, const CRect& within)
{
    // The rectangle is set before the visit starts; a null selection means the document is walked
    // instead.
    Visitor visitor;
    visitor.SetRect(within);
    if (pSelection != nullptr)
        visitor.VisitSelection(pSelection);
    else
        visitor.VisitDocument(&doc);
    return visitor.IsFound();
}

} // namespace

ExportArea MeasureExportArea(CVectrineDoc& doc, int spreadIndex, int region, bool vectorFormat)
{
    ExportArea area;
    CSelection& selection = doc.GetSelection();
    const bool selected = region != 0 && selection.GetCount() > 0;
    CRect within(0, 0, 0, 0);
    if (selected) {
        selection.RecalcBounds();
        area.extent = selection.GetDisplayBounds();
        within = area.extent;
    } else if (CSpread* pSpread = doc.GetSpread(spreadIndex)) {
        area.extent = pSpread->GetBounds();
    }
    if (vectorFormat)
        return area;
    // Region 1 still walks the document, restricted by the selection's box in within.
    CSelection* pVisited = selected && region == 2 ? &selection : nullptr;
    area.slices = Finds<CImageSliceExistanceVisitor>(doc, pVisited, within);
    area.hotspots = Finds<CImageMapExistanceVisitor>(doc, pVisited, within);
    return area;
}

// At 96 dpi an extent of 72000 gives 96 pixels, and 72001 gives 97.
int ExportPixels(int dpi, int extent)
{
    return static_cast<int>(std::ceil(double(dpi) * double(extent) / kExportUnitsPerInch));
}
