#include "core/Preferences.h"

// Waits for the application object and the documents' autosave: until then
// a preference change reaches no document.
void CPreferences::ApplyPreferenceChange(int, int, int, int, int, int, int, int, int) {}

void CPreferences::RestartAutosave() const {}
