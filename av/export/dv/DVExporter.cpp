#include "export/dv/DVExporter.h"

namespace QuarnAV::DX {

void CDVExporter::SetupFromWarehouses(CExportOptions* options, CDXWarehouse* source, const AM_MEDIA_TYPE* type,
                                      long bufferSize, bool /*capture*/)
{
    // The one interleaved stream goes where an AV capture's pictures go.
    SetupDirect(options, source, type, bufferSize, nullptr, nullptr, 0);
}

} // namespace QuarnAV::DX
