// A settings object kept as one value of the application's registry section.
#pragma once

#include "model/settings/ConfigurableSerializable.h"

class CConfigurableFromRegistry : public CConfigurableSerializable
{
public:
    // A value found unreadable in this run is first copied, byte for byte,
    // to the value name with ".unreadable" added (numbered when taken); when
    // that cannot be done nothing is stored.
    void SaveTo(LPCTSTR key) override;
    // A missing value: the defaults, stored at once. A value that exists but
    // cannot be read: the defaults for this run, the value left as it is and
    // named in one message.
    void LoadFrom(LPCTSTR key) override;

private:
    // True when the value under key may be replaced.
    bool SetAsideUnreadableCopy(LPCTSTR key);
};
