/*
 * Passes configurations across a composite's boundary. Each side hands the request to the peer of
 * its twin and not to the twin itself, so the two sides do not call each other in a circle.
 */
#include "CompPin.h"

#include "Composite.h"

namespace QuarnAV::Cmd {

// The inner side has no owner, which is how walks over the graph notice that they have reached the
// boundary.
CInternalPin::CInternalPin(Direction direction, CCompPin* outer)
    : CPin(direction, nullptr, outer->GetDataClass())
    , m_outer(outer)
{
}

void CInternalPin::SetConfig(const CConfig* config)
{
    CPin::SetConfig(config);
    if (CPin* outside = m_outer->GetPeer())
        outside->SetConfig(config);
}

// To the commands inside, a composite's input is a source of data, so its inner side is an output,
// and the other way round.
CCompPin::CCompPin(Direction direction, CCmd* owner, CRuntimeClass* dataClass)
    : CPin(direction, owner, dataClass)
    , m_inner(direction == Input ? Output : Input, this)
{
}

CCompPin::~CCompPin() = default;

CPin* CCompPin::Clone(CCmd* newOwner) const
{
    return new CCompPin(m_direction, dynamic_cast<CComposite*>(newOwner) ? newOwner : nullptr);
}

void CCompPin::SetConfig(const CConfig* config)
{
    CPin::SetConfig(config);
    if (CPin* inside = m_inner.GetPeer())
        inside->SetConfig(config);
}

} // namespace QuarnAV::Cmd
