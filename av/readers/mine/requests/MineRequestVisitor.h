// Visits the entries of a request map; readers look through their queues with it.
#pragma once

#include "readers/mine/MineForward.h"

namespace QuarnAV {

class CMineRequestVisitor
{
public:
    virtual ~CMineRequestVisitor() = default;
    // False stops the visit.
    virtual bool Visit(CMineRequest& entry) = 0;
};

} // namespace QuarnAV
