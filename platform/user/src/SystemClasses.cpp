// The window classes the layer brings: the multiple-document client and the
// Qt-backed controls.
#include "Window.h"

namespace vn::user {

void RegisterMdiClientClass();
void RegisterBarClasses();
void RegisterCommonControlClasses();

void EnsureSystemClasses()
{
    RegisterMdiClientClass();
    RegisterBarClasses();
    RegisterCommonControlClasses();
}

} // namespace vn::user
