// The file writer of a DV capture: the interleaved DV samples of one
// warehouse, through a push source and the AVI multiplexer, into a type-1
// AVI file (one 'iavs' stream) as they come.
#pragma once

#include "export/exporters/AviExporter.h"

namespace QuarnAV::DX {

class CDVExporter : public CAviExporter
{
public:
    // The samples of the stream of this type; capture is always set by the
    // DV capturer (interleaving as captured, the stream as master).
    void SetupFromWarehouses(CExportOptions* options, CDXWarehouse* source, const AM_MEDIA_TYPE* type, long bufferSize,
                             bool capture);

    bool HasVideo() override { return true; }
    bool HasAudio() override { return false; }
};

} // namespace QuarnAV::DX
