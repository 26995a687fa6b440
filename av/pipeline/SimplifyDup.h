// Computes identical sub-graphs once: of two commands with the same structural hash
// (the command with its whole upstream) the second is removed and the first's
// result fanned out to both consumers through a duplicate command.
#pragma once

#include "Cmd/core/CmdForward.h"

#include <windef.h>

#include <list>
#include <map>

namespace QuarnAV::Cmd::Video::Simplify {

class CSimplifyDup
{
public:
    ~CSimplifyDup() { m_map.clear(); }

    // Merges one pair per sweep until a sweep finds none; answers whether any was merged.
    bool Run(CComposite* composite);

private:
    // The first group of commands with one hash met walking up from the output.
    std::list<CCmd*>* FindDuplicates(CComposite* composite);
    void Merge(CComposite* composite, CCmd* kept, CCmd* duplicate);

    std::map<DWORD, std::list<CCmd*>> m_map;
};

} // namespace QuarnAV::Cmd::Video::Simplify
