/*
 * Gives a new view its command target, a single CViewCt.
 */
#include "commands/CreateCommandTargets.h"

#include "commands/ViewCt.h"
#include "view/VectrineView.h"

void CreateCommandTargets(CVectrineView& view)
{
    view.AdoptCommandTarget(new CViewCt);
}
