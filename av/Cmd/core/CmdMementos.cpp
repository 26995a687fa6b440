/*
 * Owns one memento for each command of a composite and replays them backwards. Capture drops the
 * earlier set before it takes a new one, and a null composite leaves the set empty.
 */
#include "CmdMementos.h"

#include "Composite.h"

namespace QuarnAV::Cmd {

CCmdMementos::CCmdMementos(CComposite* composite)
{
    Capture(composite);
}

CCmdMementos::~CCmdMementos()
{
    Clear();
}

void CCmdMementos::Clear()
{
    for (CCmdMemento* memento : m_mementos)
        delete memento;
    m_mementos.clear();
}

void CCmdMementos::Capture(CComposite* composite)
{
    Clear();
    if (!composite)
        return;
    for (int i = 0; i < composite->GetCommandCount(); ++i)
        m_mementos.push_back(composite->GetCommand(i)->CreateMemento());
}

bool CCmdMementos::Restore()
{
    bool result = false;
    // Each pass overwrites the answer: three mementos run as 2, 1, 0, and what 0 returned is kept.
    for (auto it = m_mementos.rbegin(); it != m_mementos.rend(); ++it)
        result = *it ? (*it)->Restore() : false;
    return result;
}

} // namespace QuarnAV::Cmd
