// Makes the exporter for an option set's file type. Exporters register the
// file types they write; a type nobody writes makes nothing.
#pragma once

#include "export/options/ExportOptions.h"

namespace QuarnAV {

class CExporter;
class CExportObserver;

using ExporterMaker = CExporter* (*)();

// Replaces the maker of that file type (null removes it); the maker it
// replaced, or null.
ExporterMaker RegisterExporter(CExportOptions::FileType type, ExporterMaker maker);
// The new exporter, not yet referenced, with the observer set; false when no
// exporter writes the set's type.
bool CreateExporter(CExportOptions* options, CExportObserver* observer, CExporter*& exporter);

} // namespace QuarnAV
