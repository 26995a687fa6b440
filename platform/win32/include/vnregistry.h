// What the registry offers its tests and the rest of the platform beyond the
// Windows calls.
#pragma once

namespace vn::win32 {

// Forgets every open key, cached file and pending change (nothing is written)
// and reads the locations from the environment again on next use.
void ResetRegistryForTests();

// Writes every pending change now.
long FlushRegistry();

// Lets a test stop a writer part-way through replacing a file.
enum class RegistryWriteStage { PartWritten, Written };
using RegistryWriteHook = void (*)(RegistryWriteStage stage);
void SetRegistryWriteHookForTests(RegistryWriteHook hook);

} // namespace vn::win32
