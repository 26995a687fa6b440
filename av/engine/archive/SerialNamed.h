// Serial classes whose run-time class name is not their bare C++ name: the name
// goes into the archive form (and into a command's hash), spelled as the engine
// has always spelled it, and keeps apart classes that share a bare name with
// one of the framework's own.
#pragma once

#include <afxarchive.h>
#include <afxobject.h>

#define VN_IMPLEMENT_SERIAL_NAMED(class_name, base_class_name, wSchema, literal_name) \
    CObject* PASCAL class_name::CreateObject() { return new class_name; } \
    const CRuntimeClass class_name::class##class_name = { \
        literal_name, static_cast<int>(sizeof(class class_name)), static_cast<UINT>(wSchema), \
        class_name::CreateObject, RUNTIME_CLASS(base_class_name) }; \
    CRuntimeClass* PASCAL class_name::GetThisClass() { return RUNTIME_CLASS(class_name); } \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
    static const AFX_CLASSINIT _afx_init_##class_name(RUNTIME_CLASS(class_name)); \
    CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb) \
    { \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name))); \
        return ar; \
    }
