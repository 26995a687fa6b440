/*
 * Starting and ending the GPU context are both empty operations here.
 */
#include <Raster/GPUContext.h>

namespace Raster {

void InitGPUContext() {}

void ExitGPUContext() {}

} // namespace Raster
