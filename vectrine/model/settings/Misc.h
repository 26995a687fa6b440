// Settings of the automatic update check, in the section "Misc".
#pragma once

#include "model/settings/Configurable.h"

class CMisc : public CObject, public CConfigurable
{
public:
    CMisc() = default;

    // Made on first use, deleted at process exit.
    static CMisc* Instance();

    void LoadFrom(LPCTSTR key) override;
    void SaveTo(LPCTSTR key) override;

    BOOL IsAutoUpdateEnabled() const { return m_bAutoUpdateEnabled; }
    int GetAutoUpdateInterval() const { return m_nAutoUpdateInterval; }
    void SetAutoUpdateEnabled(BOOL enabled) { m_bAutoUpdateEnabled = enabled; }
    void SetAutoUpdateInterval(int days) { m_nAutoUpdateInterval = days; }

private:
    BOOL m_bAutoUpdateEnabled { TRUE };
    int m_nAutoUpdateInterval { 30 };
};
