/*
 * Edits a borrowed key array through one selected index and tells the receivers of each change
 * directly, before the call returns. A tint edit goes through the colour edit, so both end in the
 * same two notifications. Init has to come before AddReceiver, because it empties the receiver
 * list.
 */
#include "dialogs/fills/GradientKeyModel.h"

#include "dialogs/fills/GradientNotificationReceiver.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPairs.h>

#include <algorithm>
#include <memory>

void GradientKeyModel::Init(QuarnGDI::ColourIntPairs* pKeys)
{
    m_pKeys = pKeys;
    m_selected = 0;
    m_receivers.clear();
}

void GradientKeyModel::AddReceiver(GradientNotificationReceiver* pReceiver) { m_receivers.push_back(pReceiver); }

int GradientKeyModel::GetKeyCount() const { return m_pKeys != nullptr ? static_cast<int>(m_pKeys->GetSize()) : 0; }

const QuarnGDI::CColourIntPair* GradientKeyModel::GetSelectedColourKey() const
{
    if (m_selected < 0 || m_selected >= GetKeyCount())
        return nullptr;
    return &(*m_pKeys)[m_selected];
}

void GradientKeyModel::Notify(int code, int sender)
{
    for (GradientNotificationReceiver* pReceiver : m_receivers)
        pReceiver->OnGradientNotification(code, sender);
}

void GradientKeyModel::SelectKey(int sender, int index)
{
    // Sent while the old key is still the selected one, so receivers can still reach it.
    Notify(GradientNotificationReceiver::SelectionChanging, sender);
    // An index out of range goes to the nearest key: with 3 keys, 7 becomes 2 and -1 becomes 0.
    // Without keys the index is 0 and GetSelectedColourKey gives null.
    m_selected = std::clamp(index, 0, std::max(GetKeyCount() - 1, 0));
    Notify(GradientNotificationReceiver::SelectionChanged, sender);
}

void GradientKeyModel::SetSelectedColour(int sender, const QuarnGDI::CColour& colour)
{
    if (GetSelectedColourKey() == nullptr)
        return;
    QuarnGDI::CColourIntPair& key = (*m_pKeys)[m_selected];
    key.SetColour(&colour);
    // Keys of one position keep their order; find the edited one again.
    const INT_PTR found = m_pKeys->Find(key.GetPosition(), colour);
    if (found >= 0)
        m_selected = static_cast<int>(found);
    Notify(GradientNotificationReceiver::ColourChanged, sender);
    Notify(GradientNotificationReceiver::GradientChanged, sender);
}

void GradientKeyModel::SetSelectedTint(int sender, int tint)
{
    const QuarnGDI::CColourIntPair* pKey = GetSelectedColourKey();
    if (pKey == nullptr || pKey->GetColour() == nullptr)
        return;
    // The key gives out its colour as const, so the tint is set on a clone.
    std::unique_ptr<QuarnGDI::CColour> colour(pKey->GetColour()->Clone());
    colour->SetTint(tint);
    SetSelectedColour(sender, *colour);
}
