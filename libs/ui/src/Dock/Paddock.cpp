/*
 * Holds the ordered list of sheds docked in one field and keeps it in step with each shed's back
 * pointer; docking a shed also moves its window, and its panes' windows, under the field.
 */
#include <QUI/Dock/Paddock.h>

#include <QUI/Dock/Farm.h>
#include <QUI/Dock/Field.h>
#include <QUI/Dock/Pane.h>
#include <QUI/Dock/Shed.h>

#include <algorithm>

namespace QUI::Dock {

Paddock::~Paddock()
{
    for (Shed* pShed : m_sheds)
        pShed->m_pPaddock = nullptr;
}

void Paddock::AddChild(Shed* pShed, Shed* pSuccessor, CSize size, bool update)
{
    if (!pShed || !m_pField)
        return;
    Farm& farm = pShed->GetFarm();
    farm.AdoptShed(pShed);
    if (pShed->m_pPaddock)
        pShed->m_pPaddock->RemoveChild(pShed);
    // Searched only after the removal above, which may have erased from this same list. A null or
    // unknown successor gives end(), so the shed goes last.
    auto at = std::find(m_sheds.begin(), m_sheds.end(), pSuccessor);
    m_sheds.insert(at, pShed);
    pShed->m_pPaddock = this;
    pShed->SetSize(m_pField->IsVertical() ? size.cy : size.cx);
    if (!pShed->GetSafeHwnd())
        pShed->Create(m_pField);
    else
        pShed->SetParent(m_pField);
    // Panes added before the window existed move into it now.
    for (Pane* pPane : pShed->GetPanes())
        if (pPane->GetSafeHwnd())
            pPane->SetParent(pShed);
    if (update)
        farm.UpdateLayout();
}

Shed* Paddock::RemoveChild(Shed* pShed)
{
    auto at = std::find(m_sheds.begin(), m_sheds.end(), pShed);
    if (at == m_sheds.end())
        return nullptr;
    m_sheds.erase(at);
    pShed->m_pPaddock = nullptr;
    return pShed;
}

} // namespace QUI::Dock
