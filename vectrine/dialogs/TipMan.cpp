#include "dialogs/TipMan.h"

#include <Common/AppRegistry.h>

#include <memory>

namespace {

const wchar_t kAllEventTipsEnabled[] = L"All EventTips Enabled";

} // namespace

CTipMan* GetTipMan()
{
    static const std::unique_ptr<CTipMan> tipMan(new CTipMan);
    return tipMan.get();
}

void CTipMan::LoadFrom(LPCTSTR key)
{
    const QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    m_bAllEventTipsEnabled = registry.GetBool(key, kAllEventTipsEnabled, true);
}

void CTipMan::SaveTo(LPCTSTR key)
{
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).SetBool(key, kAllEventTipsEnabled, m_bAllEventTipsEnabled != FALSE);
}
