// Stands in as a CObject for a settings object during one load or save, so
// that an object whose CObject part is not its first base (or that has
// none) can go through the common library's object storage.
#pragma once

#include "model/settings/ConfigurableSerializable.h"

class CConfigurableSerializableProxy : public CObject
{
public:
    explicit CConfigurableSerializableProxy(CConfigurableSerializable& object) : m_object(object) {}

    CRuntimeClass* GetRuntimeClass() const override { return m_object.GetSerialClass(); }
    void Serialize(CArchive& ar) override { m_object.Serialize(ar); }
    void AssertValid() const override {}
    void Dump(CDumpContext&) const override {}

private:
    CConfigurableSerializable& m_object;
};
