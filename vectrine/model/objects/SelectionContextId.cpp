/*
 * Reduces a selection to one menu id by its count, a null container counting as empty.
 */
#include "model/objects/SelectionContextId.h"

#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"

int GetSelectionContextId(const CDoContainer* pSelection)
{
    const int count = pSelection != nullptr ? pSelection->GetCount() : 0;
    if (count == 0)
        return CBaseDo::ContextNone;
    if (count > 1)
        return CBaseDo::ContextMultiple;
    const CBaseDo* pObject = pSelection->GetAt(0);
    // A null entry gives 0, as an object without its own id does, and 0 becomes ContextDefault.
    const int id = pObject != nullptr ? pObject->GetContextId() : 0;
    return id != 0 ? id : CBaseDo::ContextDefault;
}
