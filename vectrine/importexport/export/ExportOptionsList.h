// The export dialog's records, one for each export filter of the registry:
// prepared from each format's kept settings and the document, and kept again
// when the dialog ends with OK or Export.
#pragma once

#include "importexport/ExportOptions.h"

#include <vector>

class CFilter;
class CVectrineDoc;

// The export filter at the index of the registry's export list, or null.
const CFilter* ExportFilterAt(int index);

// Whether the filter keeps its settings in a section of its own (an imaging
// toolkit filter of a format that has one); null when not.
LPCTSTR ExportOptionsSectionOf(const CFilter& filter);

// A record for every export filter in registry order: the constructor's
// values, the filter's kept settings, the stored region (when something is
// selected and the filter writes no animation), the pixel size of that
// area, the stored web-page switches and the animation frame.
std::vector<CExportOptions> PrepareExportOptions(CVectrineDoc& doc, int spreadIndex);

// Keeps every filter's settings in its section, then the chosen record's
// filter as the last one used, its web-page switches where the area holds
// such objects, and its region when it is not the whole page.
void SaveExportOptions(const std::vector<CExportOptions>& records, const CExportOptions& chosen, bool areaHasHotspots,
                       bool areaHasSlices);
