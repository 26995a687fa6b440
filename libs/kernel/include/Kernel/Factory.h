// The factory of one persistent class T: a new T by its default constructor.
#pragma once

#include "AbstractFactory.h"
#include "Persist.h"

#include <concepts>

namespace Dynamic {

template <class T>
class CFactory : public CAbstractFactory
{
    static_assert(std::derived_from<T, CPersist>, "factories make persistent objects");

public:
    CPersist* CreateObject() override { return new T; }
};

// The literal type name of a persistent class, the name archives store before an
// object of it ("class QuarnAV::CTRange"). Each class names itself with
// DECLARE_PERSIST_TYPENAME at global scope; a class without one does not compile
// where its type name is asked for, so a derived class never borrows its base's.
template <class T>
struct TypeName;

} // namespace Dynamic

#define DECLARE_PERSIST_TYPENAME(class_name, literal) \
    template <> \
    struct Dynamic::TypeName<class_name> \
    { \
        static constexpr const char* Get() { return literal; } \
    };
