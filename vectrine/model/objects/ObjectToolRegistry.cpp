/*
 * Maps object classes to tool classes and finds a tool by climbing from the object's class through
 * its bases.
 */
#include "model/objects/ObjectToolRegistry.h"

#include <map>

namespace {

std::map<const CRuntimeClass*, CRuntimeClass*>& Tools()
{
    // Filled from other libraries' static initialisers: made on first use.
    static std::map<const CRuntimeClass*, CRuntimeClass*> tools;
    return tools;
}

} // namespace

void CObjectToolRegistry::Register(const CRuntimeClass* pObjectClass, CRuntimeClass* pToolClass)
{
    if (pObjectClass != nullptr)
        Tools()[pObjectClass] = pToolClass;
}

CRuntimeClass* CObjectToolRegistry::Find(const CRuntimeClass* pObjectClass)
{
    const auto& tools = Tools();
    for (const CRuntimeClass* pClass = pObjectClass; pClass != nullptr; pClass = pClass->m_pBaseClass) {
        const auto found = tools.find(pClass);
        // An entry whose tool is null still counts as found, so it ends the climb and hides a base
        // class's tool.
        if (found != tools.end())
            return found->second;
    }
    return nullptr;
}
