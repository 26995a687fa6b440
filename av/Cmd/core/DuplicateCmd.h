// Hands one input item to several consumers: a pin joins only one other pin,
// so this is how one result feeds many. The item is then shared, and
// consumers copy it before changing it.
#pragma once

#include "Cmd.h"

namespace QuarnAV::Cmd {

class CDuplicateCmd : public CCmd
{
    DECLARE_SERIAL(CDuplicateCmd)

public:
    explicit CDuplicateCmd(int outputCount = 2) : CCmd(1, outputCount) {}

    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = L"Duplicate"; }
    CmdResult Execute() override;
    bool UsesCache() const override { return false; }
};

} // namespace QuarnAV::Cmd
