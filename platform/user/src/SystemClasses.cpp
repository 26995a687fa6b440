// The window classes the layer brings: the multiple-document client and the
// Qt-backed controls.
#include "Window.h"

namespace vn::user {

void RegisterMdiClientClass();
void RegisterBarClasses();
void RegisterControlClasses();
void RegisterDialogClass();

void EnsureSystemClasses()
{
    RegisterMdiClientClass();
    RegisterBarClasses();
    RegisterControlClasses();
    RegisterDialogClass();
}

} // namespace vn::user
