// A walk over commands that visits each command once.
#pragma once

#include "CmdForward.h"
#include "Iterator.h"

#include <set>

namespace QuarnAV::Cmd {

class CCmdIterator : public CIterator<CCmd, CCmd>
{
public:
    explicit CCmdIterator(CCmd* first = nullptr) : CIterator(first) {}

protected:
    std::set<CCmd*> m_visited;
};

} // namespace QuarnAV::Cmd
