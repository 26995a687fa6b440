// What the processor offers, for the code paths that have a vector form.
#pragma once

#include <optional>

namespace Kernel {

// True when the processor has the SSE instructions.
bool IsSSEAvailable();
// Tests give either answer so that both paths of a caller run; no value goes back
// to asking the processor.
void OverrideSSEAvailable(std::optional<bool> available);

// True when the SSE paths are taken (IsSSEAvailable) and the processor has the
// AVX2 instructions as well.
bool IsAVX2Available();
// Tests turn the wider path off (false) to run the SSE path beneath it; true, or
// no value, goes back to what the processor has.
void OverrideAVX2Available(std::optional<bool> available);

} // namespace Kernel
