#include "commands/targets/CreateCommandTargets.h"

#include "commands/targets/UndoCt.h"
#include "commands/targets/ViewCt.h"
#include "tools/ToolCt.h"
#include "view/VectrineView.h"

void CreateCommandTargets(CVectrineView& view)
{
    view.AdoptCommandTarget(new CViewCt);
    view.AdoptCommandTarget(new CUndoCt);
    // The tool command target makes the tools once it is bound to the view.
    auto* pTools = new CToolCt;
    view.AdoptCommandTarget(pTools);
    pTools->CreateTools();
}
