/*
 * Fills the shared command group table so that each of three object contexts is paired with the
 * object context menu and a number from 1 to 3.
 */
#include "core/stdobj/ContextIds.h"

#include "core/stdobj/PopupMenuDef.h"
#include "objects/BaseDo.h"

void RegisterContextIds()
{
    CPopupMenuDef& table = CPopupMenuDef::GetCommandGroupTable();
    table.SetItem(CBaseDo::ContextNone, kObjectContextMenu, 1);
    table.SetItem(CBaseDo::ContextDefault, kObjectContextMenu, 2);
    table.SetItem(CBaseDo::ContextMultiple, kObjectContextMenu, 3);
}
