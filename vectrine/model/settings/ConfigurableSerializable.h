// A settings object stored as its own archive form. When nothing readable
// is stored yet, it takes its built-in defaults and stores them at once.
#pragma once

#include "model/settings/Configurable.h"

class CConfigurableSerializable : public CConfigurable
{
public:
    // The registry base: the value holding the object. The file base: the
    // value (under the key) naming the folder of the file.
    virtual CString GetValueName() const = 0;
    // The run-time class the object is stored as.
    virtual CRuntimeClass* GetSerialClass() const = 0;
    virtual void Serialize(CArchive& ar) = 0;
    virtual void SetDefaults() = 0;
    // Called at the start of every load.
    virtual void BeforeLoad() {}
};
