// The answer of pulling or executing a processing command.
#pragma once

namespace QuarnAV {

enum class CmdResult : int
{
    Failed = 0,  // the command, or something it depends on, cannot produce its result
    Pending = 1, // an input or a media request is still outstanding: ask again later
    Done = 2,    // every output pin holds ready data
};

} // namespace QuarnAV
