// What a visit answers to the walk that made it: go on (and descend), do not
// descend into this object's children, or stop the whole walk.
#pragma once

namespace QuarnAV {

enum Visit_Result {
    Visit_Continue = 0,
    Visit_SkipChildren = 1,
    Visit_Stop = 2,
};

} // namespace QuarnAV
