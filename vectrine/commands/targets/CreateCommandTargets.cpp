/*
 * Builds the fixed set of command targets for one view and hands them to it one at a time. The
 * sequence of calls is the design here: it settles which target wins a shared command, and it is
 * also the order in which the constructors run. Only the tool target needs a second step after it
 * is handed over.
 */
#include "commands/targets/CreateCommandTargets.h"

#include "commands/targets/DatabaseCt.h"
#include "commands/targets/DockTabCt.h"
#include "commands/targets/EditCt.h"
#include "commands/targets/FileCt.h"
#include "commands/targets/HelpCt.h"
#include "commands/targets/ManagerCt.h"
#include "commands/targets/PageCt.h"
#include "commands/targets/PrintCt.h"
#include "commands/targets/UndoCt.h"
#include "commands/targets/ViewCt.h"
#include "commands/targets/WizardCt.h"
#include "commands/targets/objects/AnimationCT.h"
#include "commands/targets/objects/BitmapCt.h"
#include "commands/targets/objects/ConnectorCt.h"
#include "commands/targets/objects/CreateContourCt.h"
#include "commands/targets/objects/CurveEditCt.h"
#include "commands/targets/objects/GroupCt.h"
#include "commands/targets/objects/ImageMapCt.h"
#include "commands/targets/objects/ImageSliceCt.h"
#include "commands/targets/objects/LineAsObjectCt.h"
#include "commands/targets/objects/QuickShapeCt.h"
#include "commands/targets/objects/TextCt.h"
#include "commands/targets/objects/TransformCt.h"
#include "commands/targets/styles/DepthCt.h"
#include "commands/targets/styles/EffectCt.h"
#include "commands/targets/styles/FillsCT.h"
#include "commands/targets/styles/LinesCT.h"
#include "commands/targets/styles/ShadowCt.h"
#include "commands/targets/styles/TransCT.h"
#include "tools/BaseMt.h"
#include "tools/ToolCt.h"
#include "view/VectrineView.h"

// Nothing here looks for targets the view already has, so a second call with the same view would
// give it a second set.
void CreateCommandTargets(CVectrineView& view)
{
    // The order is the routing order backwards: a command two targets map
    // reaches the one registered later.
    view.AdoptCommandTarget(new CFileCt);
    view.AdoptCommandTarget(new CPageCt);
    view.AdoptCommandTarget(new CViewCt);
    view.AdoptCommandTarget(new CDepthCt);
    // The constructors of CDepthCt and CEditCt both write defaults into the command group table,
    // so swapping these two also swaps who writes first.
    view.AdoptCommandTarget(new CEditCt);
    view.AdoptCommandTarget(new CGroupCt);
    view.AdoptCommandTarget(new CTransformCt);
    view.AdoptCommandTarget(new CEffectCt);
    view.AdoptCommandTarget(new CTextCt);
    view.AdoptCommandTarget(new CFillsCT);
    view.AdoptCommandTarget(new CTransCT);
    view.AdoptCommandTarget(new CLinesCT);
    view.AdoptCommandTarget(new CDatabaseCt);
    view.AdoptCommandTarget(new CCurveEditCt);
    view.AdoptCommandTarget(new CWizardCt);
    // The tool command target makes the tools once it is bound to the view.
    auto* pTools = new CToolCt;
    view.AdoptCommandTarget(pTools);
    // pTools is used again after the view has adopted it, so adoption has to leave the object
    // alive. Moving this call above the adoption would make the tools before there is a view to
    // bind them to.
    pTools->CreateTools();
    view.AdoptCommandTarget(new CAnimationCT);
    view.AdoptCommandTarget(new CShadowCt);
    view.AdoptCommandTarget(new CCreateContourCt);
    view.AdoptCommandTarget(new CImageMapCt);
    view.AdoptCommandTarget(new CConnectorCt);
    view.AdoptCommandTarget(new CImageSliceCt);
    view.AdoptCommandTarget(new CLineAsObjectCt);
    view.AdoptCommandTarget(new CUndoCt);
    view.AdoptCommandTarget(new CPrintCt);
    view.AdoptCommandTarget(new CManagerCt);
    view.AdoptCommandTarget(new CDockTabCt);
    view.AdoptCommandTarget(new CBitmapCt);
    view.AdoptCommandTarget(new CQuickShapeCt);
    // Registered last, so this target comes first in routing: a command mapped here as well as in
    // another target goes to CHelpCt.
    view.AdoptCommandTarget(new CHelpCt);
}
