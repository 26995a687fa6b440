// The graphics-processor context of the manufacture loop. Everything here runs on
// the processor, so there is nothing to set up or tear down.
#pragma once

namespace Raster {

void InitGPUContext();
void ExitGPUContext();

} // namespace Raster

using Raster::ExitGPUContext;
using Raster::InitGPUContext;
