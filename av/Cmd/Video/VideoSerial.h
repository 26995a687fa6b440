// Serial classes whose run-time class name is not their bare C++ name: the name
// goes into a command's archive form and so into its hash, and must be spelled
// as the engine has always spelled it.
#pragma once

#include "engine/archive/SerialNamed.h"

#include <afxobject.h>

// The same for classes that are created dynamically but never stored (the audio
// commands): their names only keep them apart from like-named video commands.
#define VN_IMPLEMENT_DYNCREATE_NAMED(class_name, base_class_name, literal_name) \
    CObject* PASCAL class_name::CreateObject() { return new class_name; } \
    const CRuntimeClass class_name::class##class_name = { \
        literal_name, static_cast<int>(sizeof(class class_name)), 0xFFFFu, class_name::CreateObject, \
        RUNTIME_CLASS(base_class_name) }; \
    CRuntimeClass* PASCAL class_name::GetThisClass() { return RUNTIME_CLASS(class_name); } \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
    static const AFX_CLASSINIT _afx_init_##class_name(RUNTIME_CLASS(class_name));
