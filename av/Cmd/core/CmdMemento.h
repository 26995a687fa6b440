// A command's state and connections, recorded so that a simplification that
// changed the graph can be taken back.
#pragma once

#include "CmdForward.h"

#include <Kernel/Ptr.h>

#include <vector>

namespace QuarnAV::Cmd {

class CCmdMemento
{
public:
    explicit CCmdMemento(CCmd* cmd);
    virtual ~CCmdMemento();
    CCmdMemento(const CCmdMemento&) = delete;
    CCmdMemento& operator=(const CCmdMemento&) = delete;

    // Puts the state, the composite and the connections back; false when a
    // reconnection was refused (the other pins are still restored).
    virtual bool Restore();

protected:
    CCmdMemento() = default;

private:
    // A peer is kept as its command and pin number: restoring a command gives
    // it new pins, so pin addresses would not survive the restores of its
    // neighbours. Composite pins' inner sides have no command and are kept as pins.
    struct Peer
    {
        Kernel::CPtr<CCmd> owner;
        int index { -1 };
        bool input { false };
        CPin* pin { nullptr };
    };
    static Peer Record(CPin* peer);
    static CPin* Resolve(const Peer& peer);

    Kernel::CPtr<CCmd> m_saved;
    Kernel::CPtr<CCmd> m_cmd;
    CComposite* m_parent { nullptr };
    std::vector<Peer> m_inputPeers;
    std::vector<Peer> m_outputPeers;
};

} // namespace QuarnAV::Cmd
