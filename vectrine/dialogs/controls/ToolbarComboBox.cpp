/*
 * Supplies the runtime class that CToolbarComboBox declares with DECLARE_DYNAMIC.
 */
#include "dialogs/controls/ToolbarComboBox.h"

IMPLEMENT_DYNAMIC(CToolbarComboBox, QUIFlatComboBox)
