// A numbered connection point of a command: an input or an output, joined to at
// most one pin of the other direction, holding at most one data item and
// perhaps a stream configuration.
#pragma once

#include "CmdForward.h"

#include <Kernel/Ptr.h>

struct CRuntimeClass;

namespace QuarnAV::Cmd {

class CPin
{
public:
    enum Direction : unsigned char { Output = 0, Input = 1 };

    CPin(Direction direction, CCmd* owner, CRuntimeClass* dataClass = nullptr);
    // Unlinks the peer, so that no pin is left pointing at this one.
    virtual ~CPin();
    CPin(const CPin&) = delete;
    CPin& operator=(const CPin&) = delete;

    // An unconnected pin of the same direction and data class with a copy of the configuration.
    virtual CPin* Clone(CCmd* newOwner) const;
    virtual bool Connect(CPin* other, bool propagate = true);
    virtual bool CanConnect(const CPin* other) const;
    // Answers the former peer; data items stay where they are.
    virtual CPin* Disconnect();
    // Changes the configuration and lets the owner carry it upstream.
    virtual void SetConfig(const CConfig* config);

    // Stores a copy without telling anyone.
    void ReplaceConfig(const CConfig* config);
    // False, and nothing changed, for an item that is not of the data class.
    bool SetData(CData* item);

    Direction GetDirection() const { return m_direction; }
    bool IsInput() const { return m_direction == Input; }
    CCmd* GetOwner() const { return m_owner; }
    CPin* GetPeer() const { return m_peer; }
    CData* GetData() const { return m_data.Get(); }
    CRuntimeClass* GetDataClass() const { return m_dataClass; }
    void SetDataClass(CRuntimeClass* dataClass) { m_dataClass = dataClass; }
    CConfig* GetConfig() const { return m_config; }

protected:
    // Stores the configuration; false when it was already equal.
    bool StoreConfig(const CConfig* config);

    Direction m_direction;
    CCmd* m_owner;

private:
    CPin* m_peer { nullptr };
    Kernel::CPtr<CData> m_data;
    CRuntimeClass* m_dataClass;
    CConfig* m_config { nullptr };
};

} // namespace QuarnAV::Cmd
