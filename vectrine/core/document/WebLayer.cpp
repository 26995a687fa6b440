/*
 * Gives the layer its fixed name, sends visitors to their web layer entry, and leaves the drawing
 * itself to CLayer.
 */
#include "core/document/WebLayer.h"

#include "core/ObjectVisitor.h"

#include <QuarnGDI/RenderContextStack.h>

const wchar_t CWebLayer::kName[] = L"__Vectrine_Web_Layer__";

CWebLayer::CWebLayer() : CLayer(CString(kName))
{
}

void CWebLayer::Accept(CObjectVisitor& visitor)
{
    visitor.VisitWebLayer(this);
}

void CWebLayer::Render(QuarnGDI::CRenderContextStack& stack)
{
    if (stack.GetDrawMode() != 0 || !HasFlag(FlagVisible))
        return;
    CLayer::Render(stack);
}
