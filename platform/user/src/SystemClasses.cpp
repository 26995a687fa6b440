// The window classes the layer brings: the multiple-document client and the
// Qt-backed controls.
#include "Window.h"

namespace vn::user {

void RegisterMdiClientClass();
void RegisterBarClasses();
void RegisterDialogClass();

void EnsureSystemClasses()
{
    RegisterMdiClientClass();
    RegisterBarClasses();
    RegisterDialogClass();
}

} // namespace vn::user
