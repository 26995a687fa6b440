// A settings object kept as one value of the application's registry section.
#pragma once

#include "model/settings/ConfigurableSerializable.h"

class CConfigurableFromRegistry : public CConfigurableSerializable
{
public:
    void SaveTo(LPCTSTR key) override;
    // Missing or unreadable: the defaults, stored at once.
    void LoadFrom(LPCTSTR key) override;
};
