// The window classes the layer brings: the multiple-document client and the
// Qt-backed controls.
#include <user/Window.h>

namespace vn::user {

void RegisterMdiClientClass();
void RegisterBarClasses();
void RegisterControlClasses();
void RegisterDialogClass();
void RegisterCommonControlClasses();

void EnsureSystemClasses()
{
    RegisterMdiClientClass();
    RegisterBarClasses();
    RegisterControlClasses();
    RegisterDialogClass();
    RegisterCommonControlClasses();
}

} // namespace vn::user
