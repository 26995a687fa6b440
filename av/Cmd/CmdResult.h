// What a processing command, or an operation it runs, answers: done with an
// output, or nothing made (the command then passes nothing on).
#pragma once

#include <windef.h>

namespace QuarnAV {

using CmdResult = LONG;

constexpr CmdResult CmdResult_Nothing = 0;
constexpr CmdResult CmdResult_Done = 2;

} // namespace QuarnAV
