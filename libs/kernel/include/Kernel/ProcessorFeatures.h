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

// True when the AVX2 paths are taken (IsAVX2Available) and the processor has the
// AVX-512 instructions with the byte and word ones and the byte permutes
// (AVX512F, AVX512BW and AVX512VBMI) as well.
bool IsAVX512VBMIAvailable();
// Tests turn that path off (false) to run the ones beneath it; true, or no value,
// goes back to what the processor has.
void OverrideAVX512VBMIAvailable(std::optional<bool> available);

} // namespace Kernel
