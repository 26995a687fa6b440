// Which tool selects and edits an object of a given class. The tools fill it
// when the program loads; an object asks by its run-time class, so that the
// objects never name a tool.
#pragma once

#include <afx.h>

class CObjectToolRegistry
{
public:
    // A later registration of the same object class replaces the earlier one.
    static void Register(const CRuntimeClass* pObjectClass, CRuntimeClass* pToolClass);
    // The tool of the class, else of its nearest base class that has one;
    // null when none has.
    static CRuntimeClass* Find(const CRuntimeClass* pObjectClass);
};
