// The process-wide registry of factories by 8-bit class name, filled by the
// static initialisers of the libraries that hold persistent classes. Alongside it
// runs the table of literal type names by run-time type, which lets a writer name
// an object's dynamic class as the registration spelled it.
#pragma once

#include "KernelForward.h"

#include <typeinfo>

namespace Dynamic {

class CFactoryMap
{
public:
    // Safe to call from any static initialiser: the map is made on first use.
    static CFactoryMap& Instance();

    CFactoryMap(const CFactoryMap&) = delete;
    CFactoryMap& operator=(const CFactoryMap&) = delete;

    // Takes ownership of the factory. A name registered before keeps its first
    // factory: the new one is deleted and false returned. Several classes share
    // some short names, and the first registered answers for them.
    bool AddFactory(LPCSTR name, CAbstractFactory* factory);
    // Null for a name without factory. Factories are never removed, so the pointer
    // stays valid.
    CAbstractFactory* GetFactory(LPCSTR name) const;
    // A new object of the class registered under the name; null for a name
    // without factory.
    CPersist* CreateObject(LPCSTR name) const;

    // The literal name of a run-time type; the first registration of a type
    // stands. Null for a type never registered.
    void AddTypeName(const std::type_info& type, LPCSTR name);
    LPCSTR GetTypeName(const std::type_info& type) const;

private:
    CFactoryMap();
    ~CFactoryMap();

    struct Impl;
    Impl* m_impl;
};

} // namespace Dynamic
