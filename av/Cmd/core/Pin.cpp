/*
 * Links pins in pairs and moves configurations and data items through them. Connect sets both peer
 * pointers and Disconnect clears both, so a link is the same seen from either end. On linking, the
 * input's configuration is copied to the output, whose owner is told if that changed anything.
 */
#include "Pin.h"

#include "Cmd.h"
#include "Config.h"
#include "Data.h"

namespace QuarnAV::Cmd {

CPin::CPin(Direction direction, CCmd* owner, CRuntimeClass* dataClass)
    : m_direction(direction)
    , m_owner(owner)
    , m_dataClass(dataClass)
{
}

CPin::~CPin()
{
    Disconnect();
    // Releasing the pointer alone would leave the item's user count one too high.
    SetData(nullptr);
    delete m_config;
}

CPin* CPin::Clone(CCmd* newOwner) const
{
    auto* pin = new CPin(m_direction, newOwner, m_dataClass);
    pin->ReplaceConfig(m_config);
    return pin;
}

bool CPin::CanConnect(const CPin* other) const
{
    if (!other)
        return true;
    if (other->m_direction == m_direction || m_peer || other->m_peer)
        return false;
    const CPin* input = IsInput() ? this : other;
    const CPin* output = IsInput() ? other : this;
    // The output must supply the input's class or one derived from it; a missing class on either
    // side matches anything.
    if (input->m_dataClass && output->m_dataClass && !output->m_dataClass->IsDerivedFrom(input->m_dataClass))
        return false;
    return true;
}

bool CPin::Connect(CPin* other, bool propagate)
{
    // CanConnect is virtual, so each end is asked for its own conditions.
    if (!other || !CanConnect(other) || !other->CanConnect(this))
        return false;
    m_peer = other;
    other->m_peer = this;
    CPin* input = IsInput() ? this : other;
    CPin* output = IsInput() ? other : this;
    if (propagate && input->m_config)
        output->SetConfig(input->m_config);
    return true;
}

CPin* CPin::Disconnect()
{
    CPin* former = m_peer;
    if (former) {
        former->m_peer = nullptr;
        m_peer = nullptr;
    }
    return former;
}

bool CPin::StoreConfig(const CConfig* config)
{
    if (!m_config && !config)
        return false;
    if (m_config && config && config->IsEqual(*m_config))
        return false;
    delete m_config;
    m_config = config ? config->Clone() : nullptr;
    return true;
}

void CPin::SetConfig(const CConfig* config)
{
    if (StoreConfig(config) && m_owner)
        m_owner->OnOutputConfigChanged(this);
}

void CPin::ReplaceConfig(const CConfig* config)
{
    delete m_config;
    m_config = config ? config->Clone() : nullptr;
}

bool CPin::SetData(CData* item)
{
    if (item && m_dataClass && !item->IsKindOf(m_dataClass))
        return false;
    // The old item is held, and the new user counted first, so setting the same item again never
    // lets its count touch zero.
    Kernel::CPtr<CData> old = m_data;
    if (item)
        item->AddUser();
    m_data = item;
    if (old)
        old->RemoveUser();
    return true;
}

} // namespace QuarnAV::Cmd
