#include "model/settings/prefs/ToolPrefs.h"

#include "model/settings/PreferenceChange.h"
#include "model/settings/PreferenceListener.h"

void CToolPrefs::SetUndoOrderingLevel(int levels)
{
    m_nUndoOrderingLevel = levels;
    CPreferenceListeners::Notify({ .undoLevels = levels });
}
