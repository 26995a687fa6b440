/*
 * Asks the child at index 0 for a bitmap fill and hands it to the container's SetFill; another
 * kind of child, or no fill, changes nothing.
 */
#include "model/objects/containers/FirstChildPicture.h"

#include "model/objects/ContainerDo.h"
#include "model/objects/pictures/NewBitmapDo.h"

#include <QuarnGDI/fills/Fill.h>

#include <memory>

void TakeFirstChildPictureFill(CContainerDo& container)
{
    const auto* pPicture = dynamic_cast<const CNewBitmapDo*>(container.GetAt(0));
    if (pPicture == nullptr)
        return;
    const std::unique_ptr<QuarnGDI::CFill> fill(pPicture->MakeBitmapFill());
    if (fill)
        container.SetFill(*fill, false, false);
}
