/*
 * Stores the autosave settings and tells the preference listeners after each change. Both values
 * go out together, so setting one also sends the current state of the other.
 */
#include "core/prefs/FilePrefs.h"

#include "core/PreferenceChange.h"
#include "core/PreferenceListener.h"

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
