#include "model/settings/ConfigurableFromRegistry.h"

#include "model/settings/ConfigurableSerializableProxy.h"

#include <Common/AppRegistry.h>

void CConfigurableFromRegistry::SaveTo(LPCTSTR key)
{
    CConfigurableSerializableProxy proxy(*this);
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Set(key, GetValueName(), proxy);
}

void CConfigurableFromRegistry::LoadFrom(LPCTSTR key)
{
    BeforeLoad();
    CConfigurableSerializableProxy proxy(*this);
    if (QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(key, GetValueName(), proxy))
        return;
    SetDefaults();
    SaveTo(key);
}
