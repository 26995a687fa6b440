/*
 * Steps to the next non-null command, passing over empty slots; the constructor already stands on
 * the first, and a null current marks the end.
 */
#include "AllIterator.h"

#include "Composite.h"

namespace QuarnAV::Cmd {

CAllIterator::CAllIterator(CComposite* composite)
    : m_composite(composite)
{
    Next();
}

void CAllIterator::Next()
{
    m_current = nullptr;
    while (m_composite && m_next < m_composite->GetCommandCount()) {
        CCmd* cmd = m_composite->GetCommand(m_next++);
        if (cmd) {
            m_current = cmd;
            return;
        }
    }
}

} // namespace QuarnAV::Cmd
