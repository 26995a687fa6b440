// Makes new objects of one persistent class, for readers that know the class only
// by the name an archive holds.
#pragma once

#include "KernelForward.h"

namespace Dynamic {

class CAbstractFactory
{
public:
    // A new default-constructed object, or null when none can be made. The caller
    // owns it.
    virtual CPersist* CreateObject() = 0;
    virtual ~CAbstractFactory() = default;
};

} // namespace Dynamic
