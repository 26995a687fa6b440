// CCADExporter: the drawing for CAD and CAM programs. Save writes the first
// page of the export's document, layer by layer (every layer in the table,
// the objects of those shown), as the outlines of its objects (curves flattened to a hundredth of a millimetre) on layers of
// the same names, colours and states, in inches, y growing upwards from
// the page's bottom-left corner. DXF is written (release 12); DWG is not
// written yet: Save says so and writes nothing.
#pragma once

#include "importexport/export/Exporter.h"

#include <CAD/DxfWriter.h>

namespace QuarnCADExport {

class CCADExporter : public CExporter
{
public:
    explicit CCADExporter(FORMAT format) : m_format(format) {}

    // True when the file was written; a failure was reported once.
    bool Save(IExportInfo* pInfo) override;

    // The drawing as the DXF writer holds it, without writing it.
    static bool Collect(IExportInfo& info, CDxfWriter& writer);

private:
    FORMAT m_format;
};

} // namespace QuarnCADExport
