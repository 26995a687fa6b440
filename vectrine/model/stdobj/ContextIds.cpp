/*
 * Binds the three generic selection contexts to the sub-menus at zero-based positions 1, 2 and 3
 * of one menu resource.
 */
#include "model/stdobj/ContextIds.h"

#include "model/objects/BaseDo.h"
#include "model/stdobj/PopupMenuDef.h"

void RegisterContextIds()
{
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    table.SetItem(CBaseDo::ContextNone, kObjectContextMenu, 1);
    table.SetItem(CBaseDo::ContextDefault, kObjectContextMenu, 2);
    table.SetItem(CBaseDo::ContextMultiple, kObjectContextMenu, 3);
}
