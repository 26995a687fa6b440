/*
 * Creates an object from its MFC runtime class name and hands it over only if it is a CPersist,
 * otherwise null.
 */
#include "Kernel/MFCFactory.h"
#include "Kernel/Persist.h"

#include <afx.h>

namespace Dynamic {

CPersist* CMFCFactory::CreateObject()
{
    CRuntimeClass* runtimeClass = CRuntimeClass::FromName(m_className.c_str());
    if (!runtimeClass)
        return nullptr;
    CObject* object = runtimeClass->CreateObject();
    auto* persistent = dynamic_cast<CPersist*>(object);
    // An object of another class goes to no caller, so it is deleted here; deleting null does
    // nothing.
    if (!persistent)
        delete object;
    return persistent;
}

} // namespace Dynamic
