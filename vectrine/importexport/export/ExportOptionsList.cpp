/*
 * Builds one settings record for each export filter and later writes the records back to the
 * user's registry. PrepareExportOptions lays the stored settings and then the document's state
 * over fresh records; SaveExportOptions writes them to the same sections, with a few preferences
 * that the formats share. The link between the two is the record's filter index, a position in the
 * registry's export list, so that list must keep its order between the calls.
 */
#include "importexport/export/ExportOptionsList.h"

#include "importexport/FilterRegistry.h"
#include "importexport/export/ExportArea.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"

#include <Common/AppRegistry.h>

namespace {

QCRegistry& ExportRegistry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

} // namespace

const CFilter* ExportFilterAt(int index)
{
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    return index >= 0 && index < filters.GetSize() ? filters[index] : nullptr;
}

LPCTSTR ExportOptionsSectionOf(const CFilter& filter)
{
    return filter.GetKind() == L'L' ? ExportOptionsSection(filter.GetFormat()) : nullptr;
}

std::vector<CExportOptions> PrepareExportOptions(CVectrineDoc& doc, int spreadIndex)
{
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    QCRegistry& registry = ExportRegistry();
    const int storedRegion = registry.GetInt(L"Preferences", L"Export Selected Region", 2);
    const int imageMaps = registry.GetInt(L"Preferences", L"ImageMaps", 1) != 0 ? 1 : 0;
    const int imageSlices = registry.GetInt(L"Preferences", L"ImageSlices", 1) != 0 ? 1 : 0;
    const bool selected = doc.GetSelection().GetCount() > 0;
    std::vector<CExportOptions> records(static_cast<size_t>(filters.GetSize()));
    for (int i = 0; i < int(filters.GetSize()); ++i) {
        const CFilter& filter = *filters[i];
        CExportOptions& record = records[static_cast<size_t>(i)];
        record.m_nFilterIndex = i;
        record.m_nFormat = filter.GetFormat();
        // A filter without a section keeps the constructor's values. The read comes before the
        // assignments below, so those win over whatever was read for the same fields.
        if (LPCTSTR section = ExportOptionsSectionOf(filter))
            ReadExportOptions(record, section);
        // Region 0 is the whole page. The stored region applies only while something is selected,
        // and an animation filter starts at 0 even then.
        record.m_nExportArea = selected && !filter.IsAnimation() ? storedRegion : 0;
        const CRect extent = MeasureExportArea(doc, spreadIndex, record.m_nExportArea, true).extent;
        // The pixel size depends on the resolution read above and on the area just chosen, so both
        // must be settled first.
        record.m_nWidth = ExportPixels(record.m_nResolution, extent.Width());
        record.m_nHeight = ExportPixels(record.m_nResolution, extent.Height());
        record.m_bImageMaps = imageMaps;
        record.m_bImageSlices = imageSlices;
        record.m_nFrame = doc.IsAnimation() ? 0 : -1;
    }
    return records;
}

void SaveExportOptions(const std::vector<CExportOptions>& records, const CExportOptions& chosen, bool areaHasHotspots,
                       bool areaHasSlices)
{
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    for (const CExportOptions& record : records) {
        if (record.m_nFilterIndex < 0 || record.m_nFilterIndex >= filters.GetSize())
            continue;
        if (LPCTSTR section = ExportOptionsSectionOf(*filters[record.m_nFilterIndex]))
            WriteExportOptions(record, section);
    }
    QCRegistry& registry = ExportRegistry();
    registry.SetInt(L"Import/Export", L"LastGraphicExport", chosen.m_nFilterIndex);
    // Without such objects in the area the stored switch stays as it was.
    if (areaHasHotspots)
        registry.SetInt(L"Preferences", L"ImageMaps", chosen.m_bImageMaps);
    if (areaHasSlices)
        registry.SetInt(L"Preferences", L"ImageSlices", chosen.m_bImageSlices);
    // Choosing the whole page leaves the stored region alone: with 2 stored, the next export of a
    // selection starts at 2 again.
    if (chosen.m_nExportArea != 0)
        registry.SetInt(L"Preferences", L"Export Selected Region", chosen.m_nExportArea);
}
