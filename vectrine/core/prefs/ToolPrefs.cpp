/*
 * Stores the undo level count, then passes the new value on to the preference listeners.
 */
#include "core/prefs/ToolPrefs.h"

#include "core/PreferenceChange.h"
#include "core/PreferenceListener.h"

void CToolPrefs::SetUndoOrderingLevel(int levels)
{
    m_nUndoOrderingLevel = levels;
    CPreferenceListeners::Notify({ .undoLevels = levels });
}
