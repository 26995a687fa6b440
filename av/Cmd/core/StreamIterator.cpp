/*
 * Walks the command graph from pin to peer to the peer's owner. Each entry of m_work pairs a
 * command with the next pin to try, and Next resumes at the front entry. New finds go to the front
 * for depth first and to the back for breadth first.
 */
#include "StreamIterator.h"

#include "Cmd.h"
#include "Pin.h"

namespace QuarnAV::Cmd {

CStreamIterator::CStreamIterator(CCmd* start, bool depthFirst, bool upstream)
    : CCmdIterator(start)
    , m_depthFirst(depthFirst)
    , m_upstream(upstream)
{
    if (start)
        m_work.emplace_back(start, 0);
}

void CStreamIterator::Next()
{
    m_current = nullptr;
    CCmd* found = nullptr;
    while (!m_work.empty() && !found) {
        // A reference, so the increment below is remembered in the list for the next call.
        auto& [cmd, position] = m_work.front();
        const int count = m_upstream ? cmd->GetInputCount() : cmd->GetOutputCount();
        if (position >= count) {
            m_work.pop_front();
            continue;
        }
        CPin* pin = m_upstream ? cmd->GetInput(position) : cmd->GetOutput(position);
        ++position;
        CPin* peer = pin ? pin->GetPeer() : nullptr;
        CCmd* owner = peer ? peer->GetOwner() : nullptr;
        if (owner && !m_visited.count(owner))
            found = owner;
    }
    if (!found)
        return;
    m_visited.insert(found);
    if (m_depthFirst)
        m_work.emplace_front(found, 0);
    else
        m_work.emplace_back(found, 0);
    m_current = found;
}

void CStreamIterator::Prune()
{
    if (m_work.empty())
        return;
    // Next added its find at this end; without that entry its pins are never followed.
    if (m_depthFirst)
        m_work.pop_front();
    else
        m_work.pop_back();
}

} // namespace QuarnAV::Cmd
