// A walk along the connections from a start command, upstream towards the
// sources or downstream, depth first (preorder) or breadth first. The start
// comes first; a command reachable along several paths is given once.
#pragma once

#include "CmdIterator.h"

#include <list>
#include <utility>

namespace QuarnAV::Cmd {

class CStreamIterator : public CCmdIterator
{
public:
    CStreamIterator(CCmd* start, bool depthFirst, bool upstream);

    void Next() override;
    // Right after Next, keeps the walk from going on past the command it gave.
    virtual void Prune();

private:
    std::list<std::pair<CCmd*, int>> m_work;
    bool m_depthFirst;
    bool m_upstream;
};

class CUpIterator : public CStreamIterator
{
public:
    CUpIterator(CCmd* start, bool depthFirst) : CStreamIterator(start, depthFirst, true) {}
};

} // namespace QuarnAV::Cmd
