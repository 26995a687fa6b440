// What an operation a processing command runs answers, under the names the
// effects use: nothing made is the command's failure (it passes nothing on).
#pragma once

#include "Cmd/core/CmdResult.h"

namespace QuarnAV {

constexpr CmdResult CmdResult_Nothing = CmdResult::Failed;
constexpr CmdResult CmdResult_Done = CmdResult::Done;

} // namespace QuarnAV
