// What the processor offers, for the code paths that have a vector form.
#pragma once

#include <optional>

namespace Kernel {

// True when the processor has the SSE instructions.
bool IsSSEAvailable();
// Tests give either answer so that both paths of a caller run; no value goes back
// to asking the processor.
void OverrideSSEAvailable(std::optional<bool> available);

} // namespace Kernel
