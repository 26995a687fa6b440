#include "QUI/FlatComboBox.h"

IMPLEMENT_DYNAMIC(QUIFlatComboBox, CComboBox)
