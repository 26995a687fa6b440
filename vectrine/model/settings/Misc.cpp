#include "model/settings/Misc.h"

#include <Common/AppRegistry.h>

#include <memory>

namespace {

const wchar_t kAutoUpdateEnabled[] = L"AutoUpdateEnabled";
const wchar_t kAutoUpdateInterval[] = L"AutoUpdateInterval";

} // namespace

CMisc* CMisc::Instance()
{
    static const std::unique_ptr<CMisc> misc(new CMisc);
    return misc.get();
}

void CMisc::LoadFrom(LPCTSTR key)
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    m_bAutoUpdateEnabled = registry.GetBool(key, kAutoUpdateEnabled, true);
    m_nAutoUpdateInterval = registry.GetInt(key, kAutoUpdateInterval, 30);
}

void CMisc::SaveTo(LPCTSTR key)
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    registry.SetInt(key, kAutoUpdateEnabled, m_bAutoUpdateEnabled ? 1 : 0);
    registry.SetInt(key, kAutoUpdateInterval, m_nAutoUpdateInterval);
}
