// The factory of a class known by its MFC run-time class name. It makes only
// objects that are also persistent (CPersist); any other class yields nothing.
#pragma once

#include "AbstractFactory.h"

#include <string>

namespace Dynamic {

class CMFCFactory : public CAbstractFactory
{
public:
    explicit CMFCFactory(LPCSTR className) : m_className(className ? className : "") {}

    // Null when no run-time class of the name is loaded, when it cannot be
    // created, or when its objects are not persistent.
    CPersist* CreateObject() override;
    LPCSTR GetClassName() const { return m_className.c_str(); }

private:
    std::string m_className;
};

} // namespace Dynamic
