// The hints-and-tips manager: which event tips the user still wants to see.
// Its settings live in the registry section "HintsAndTips".
#pragma once

#include "core/Configurable.h"

class CTipMan : public CObject, public CConfigurable
{
public:
    CTipMan() = default;

    CString GetKeyName() const override { return L"HintsAndTips"; }
    void LoadFrom(LPCTSTR key) override;
    void SaveTo(LPCTSTR key) override;

    // The switch for every event tip at once.
    BOOL IsAllEventTipsEnabled() const { return m_bAllEventTipsEnabled; }
    void SetAllEventTipsEnabled(BOOL enabled) { m_bAllEventTipsEnabled = enabled; }

private:
    BOOL m_bAllEventTipsEnabled { TRUE };
};

// Made on first use, deleted at process exit.
CTipMan* GetTipMan();
