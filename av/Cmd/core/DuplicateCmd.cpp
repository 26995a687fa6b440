/*
 * Puts the one input item on each joined output without copying it, and fails when the input holds
 * none.
 */
#include "DuplicateCmd.h"

#include "Data.h"
#include "Pin.h"

namespace QuarnAV::Cmd {

IMPLEMENT_SERIAL(CDuplicateCmd, CCmd, 1)

void CDuplicateCmd::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << static_cast<LONG>(10);
    ar << static_cast<LONG>(GetOutputCount());
}

CmdResult CDuplicateCmd::Execute()
{
    CData* item = GetInput(0)->GetData();
    if (!item)
        return CmdResult::Failed;
    // An output without a peer is passed over, as an item left there would only add a user.
    for (int i = 0; i < GetOutputCount(); ++i)
        if (CPin* output = GetOutput(i); output->GetPeer())
            output->SetData(item);
    return CmdResult::Done;
}

} // namespace QuarnAV::Cmd
