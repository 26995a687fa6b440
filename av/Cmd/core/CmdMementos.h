// The mementos of every command of a composite.
#pragma once

#include "CmdMemento.h"

namespace QuarnAV::Cmd {

class CCmdMementos : public CCmdMemento
{
public:
    explicit CCmdMementos(CComposite* composite);
    ~CCmdMementos() override;

    // Restores last to first; the answer is the first command's, false with none.
    bool Restore() override;
    virtual void Capture(CComposite* composite);

private:
    void Clear();

    std::vector<CCmdMemento*> m_mementos;
};

} // namespace QuarnAV::Cmd
