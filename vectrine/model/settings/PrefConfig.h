// One settings object the preferences load at start and save at exit, with
// its save category (the object is not owned).
#pragma once

class CConfigurable;

struct CPrefConfig
{
    CConfigurable* m_pConfigurable { nullptr };
    int m_nCategory { 0 };
};
