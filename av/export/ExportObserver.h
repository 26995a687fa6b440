// What an exporter tells the engine's export driver while it runs.
#pragma once

#include "engine/time/TPos.h"

namespace QuarnAV {

class CExportObserver
{
public:
    virtual ~CExportObserver() = default;
    // Once per export, from the exporter's own thread: the export's result.
    virtual void OnExportDone(long result) = 0;
    // The start of each item written; streams report independently, so
    // positions may arrive out of order.
    virtual void OnExportProgress(const CTPos&) {}
};

} // namespace QuarnAV
