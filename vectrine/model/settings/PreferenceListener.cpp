#include "model/settings/PreferenceListener.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<CPreferenceListener*>& Listeners()
{
    // Filled from static initialisers too: made on first use.
    static std::vector<CPreferenceListener*> listeners;
    return listeners;
}

} // namespace

void CPreferenceListeners::Add(CPreferenceListener* pListener)
{
    if (pListener != nullptr)
        Listeners().push_back(pListener);
}

void CPreferenceListeners::Remove(CPreferenceListener* pListener)
{
    auto& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), pListener), listeners.end());
}

void CPreferenceListeners::Notify(const PreferenceChange& change)
{
    // A copy: a listener may add or remove listeners while it hears.
    const std::vector<CPreferenceListener*> listeners = Listeners();
    for (CPreferenceListener* pListener : listeners)
        if (std::find(Listeners().begin(), Listeners().end(), pListener) != Listeners().end())
            pListener->OnPreferenceChange(change);
}
