/*
 * Holds one counted reference on the service, exchanged by SetMine and dropped by the destructor.
 */
#include "Cmd/core/AVCmd.h"

#include "readers/mine/Mine.h"

namespace QuarnAV::Cmd {

IMPLEMENT_DYNAMIC(CAVCmd, CCmd)

CAVCmd::~CAVCmd()
{
    SetMine(nullptr);
}

void CAVCmd::SetMine(CMine* mine)
{
    // Taken before the release, so setting the same service again cannot drop its last reference.
    if (mine)
        mine->AddRef();
    if (m_mine)
        m_mine->Release();
    m_mine = mine;
}

void CAVCmd::CopyFrom(const CCmd& other)
{
    CCmd::CopyFrom(other);
    if (const auto* av = dynamic_cast<const CAVCmd*>(&other))
        SetMine(av->m_mine);
}

} // namespace QuarnAV::Cmd
