/*
 * Records a command as a clone plus, for every pin, the place of the pin it was joined to, and
 * later puts both back. The constructor gathers the peers through Record. Restore detaches the
 * command, copies the saved state in, returns it to its composite and only then joins the pins,
 * with Resolve finding each peer at that moment. A null command gives an empty memento whose
 * Restore answers false.
 */
#include "CmdMemento.h"

#include "Cmd.h"
#include "Composite.h"
#include "Pin.h"

namespace QuarnAV::Cmd {

CCmdMemento::CCmdMemento(CCmd* cmd)
    : m_saved(cmd ? cmd->Clone() : nullptr)
    , m_cmd(cmd)
{
    if (!cmd)
        return;
    m_parent = cmd->GetParent();
    for (int i = 0; i < cmd->GetInputCount(); ++i)
        m_inputPeers.push_back(Record(cmd->GetInput(i)->GetPeer()));
    for (int i = 0; i < cmd->GetOutputCount(); ++i)
        m_outputPeers.push_back(Record(cmd->GetOutput(i)->GetPeer()));
}

CCmdMemento::~CCmdMemento() = default;

CCmdMemento::Peer CCmdMemento::Record(CPin* peer)
{
    Peer recorded;
    if (!peer)
        return recorded;
    if (CCmd* owner = peer->GetOwner()) {
        recorded.owner = owner;
        recorded.input = peer->IsInput();
        // The number counts from 0 on the peer's own side: a peer that is its owner's second input
        // is kept as input true, index 1.
        recorded.index = peer->IsInput() ? owner->GetInputIndex(peer) : owner->GetOutputIndex(peer);
    }
    recorded.pin = peer;
    return recorded;
}

CPin* CCmdMemento::Resolve(const Peer& peer)
{
    if (peer.owner)
        return peer.input ? peer.owner->GetInput(peer.index) : peer.owner->GetOutput(peer.index);
    return peer.pin;
}

bool CCmdMemento::Restore()
{
    if (!m_cmd)
        return false;
    // The command may be held by its composite alone: keep it while it moves.
    Kernel::CPtr<CCmd> hold = m_cmd;
    m_cmd->Detach();
    if (m_saved)
        m_cmd->CopyFrom(*m_saved);
    m_cmd->Detach();
    // A command recorded outside any composite goes back to none.
    if (m_parent)
        m_parent->AddCommand(m_cmd, -1);

    bool result = true;
    auto reconnect = [&](CPin* pin, CPin* peer) {
        if (!pin)
            return;
        if (!peer) {
            pin->Disconnect();
            return;
        }
        // A pin joins only one other, and the recorded peer may have been joined elsewhere since,
        // so it is freed first.
        peer->Disconnect();
        // Connect stands before the && so that one refusal does not keep the later pins from being
        // joined.
        result = pin->Connect(peer, true) && result;
    };
    for (size_t i = 0; i < m_inputPeers.size(); ++i)
        reconnect(m_cmd->GetInput(static_cast<int>(i)), Resolve(m_inputPeers[i]));
    for (size_t i = 0; i < m_outputPeers.size(); ++i)
        reconnect(m_cmd->GetOutput(static_cast<int>(i)), Resolve(m_outputPeers[i]));
    return result;
}

} // namespace QuarnAV::Cmd
