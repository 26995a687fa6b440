#include "model/settings/prefs/FilePrefs.h"

#include "model/settings/PreferenceChange.h"
#include "model/settings/PreferenceListener.h"

void CFilePrefs::SetAutosaveEnabled(BOOL on)
{
    m_bAutosaveEnabled = on;
    NotifyAutosave();
}

void CFilePrefs::SetAutosaveInterval(int minutes)
{
    m_nAutosaveInterval = minutes;
    NotifyAutosave();
}

void CFilePrefs::NotifyAutosave() const
{
    CPreferenceListeners::Notify({ .autosaveInterval = m_nAutosaveInterval, .autosaveEnabled = m_bAutosaveEnabled != FALSE });
}
