// A walk over the commands of one composite in order, not into nested ones.
// The composite is read at every step, so edits during the walk shift it.
#pragma once

#include "CmdIterator.h"

namespace QuarnAV::Cmd {

class CAllIterator : public CCmdIterator
{
public:
    explicit CAllIterator(CComposite* composite);
    void Next() override;

private:
    int m_next { 0 };
    CComposite* m_composite;
};

} // namespace QuarnAV::Cmd
