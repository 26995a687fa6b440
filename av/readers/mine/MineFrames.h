// The engine's frame types as the mine uses them.
#pragma once

#include "engine/frames/AudioFrame.h"
#include "engine/frames/ContextPtr.h"
#include "engine/frames/VideoFrame.h"

namespace QuarnAV {

class CBitmapAllocator;

} // namespace QuarnAV
