// The root of every render-user interface. The interfaces derive from it
// virtually, so an object that implements several has one root, from which a
// replay finds whichever interface a record needs.
#pragma once

namespace QuarnAV {

class CRenderBase
{
public:
    virtual ~CRenderBase() = default;
};

} // namespace QuarnAV
