/*
 * Gives the combo box and scroll bar registration calls empty bodies.
 */
#include "Controls.h"
namespace vn::user::ctl {
void RegisterComboBoxClass() {}
void RegisterScrollBarClass() {}
}
