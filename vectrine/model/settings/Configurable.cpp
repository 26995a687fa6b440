/*
 * Defines the two shared key strings from the constants in SettingsNames.
 */
#include "model/settings/Configurable.h"
#include "model/settings/SettingsNames.h"

const CString g_strKeyMisc(SettingsNames::Configuration::kMisc);
const CString g_strKeyDirectories(SettingsNames::Configuration::kDirectories);
