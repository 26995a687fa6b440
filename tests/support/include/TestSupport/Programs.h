// Running outside programs that check the program's output (ffmpeg, ffprobe
// ...): started with an argument vector, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// Whether a program of that name is on the search path.
bool HasProgram(const std::string& name);

// Runs args[0] (looked up on the search path) with args and waits for it.
// Its standard output goes to *output when given; its error output is
// dropped. The exit status, or -1 when it could not start or did not exit.
int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr);

} // namespace TestSupport
