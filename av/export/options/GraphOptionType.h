// The kinds of value an export or capture option holds.
#pragma once

#include <windef.h>

namespace QuarnAV {

enum GraphOptionType : LONG
{
    GraphOption_Bool = 0,
    GraphOption_String = 1,
    GraphOption_Long = 2,
    GraphOption_Double = 3,
    GraphOption_Size = 4,
};

} // namespace QuarnAV
