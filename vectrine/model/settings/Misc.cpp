/*
 * Holds the update check's settings in one process-wide object and keeps each as a value of its
 * own in the user's registry, with defaults of on and 30 when nothing is stored.
 */
#include "model/settings/Misc.h"
#include "model/settings/SettingsNames.h"

#include <Common/AppRegistry.h>

#include <memory>

namespace {

constexpr LPCWSTR kAutoUpdateEnabled = SettingsNames::UpdateCheck::kEnabled;
constexpr LPCWSTR kAutoUpdateInterval = SettingsNames::UpdateCheck::kInterval;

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
    // Any nonzero BOOL is stored as 1; LoadFrom reads this value back with GetBool.
    registry.SetInt(key, kAutoUpdateEnabled, m_bAutoUpdateEnabled ? 1 : 0);
    registry.SetInt(key, kAutoUpdateInterval, m_nAutoUpdateInterval);
}
