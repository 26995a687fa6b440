#include "model/document/ObjectPosition.h"

#include "model/document/Spread.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"

#include <QuarnGDI/fills/Fill.h>

CObjectPosition::CObjectPosition(const Q2DLtBase& transform, const CSpread& spread, CBaseDo* pObject)
    : m_pObject(pObject), m_transform(transform)
{
    if (!pObject)
        return;
    m_pLayer = spread.FindLayerOfObject(pObject, m_nIndex);
    if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject))
        m_pTransparency.reset(pFilled->GetTransparency().Clone());
}

CObjectPosition::CObjectPosition(const CSpread& spread, CBaseDo* pObject)
    : CObjectPosition(Q2DLtGeneral(), spread, pObject)
{
}

CObjectPosition::~CObjectPosition() = default;

void CObjectPosition::Restore()
{
    if (m_pLayer && m_pObject)
        m_pLayer->InsertAt(m_pObject, m_nIndex);
}

void CaptureSelectionPositions(CObjectPositions& positions, const CSpread& spread, CSelection& selection)
{
    for (int i = 0; i < selection.GetCount(); ++i)
        if (CBaseDo* pObject = selection.GetAt(i))
            positions.emplace_back(new CObjectPosition(spread, pObject));
}

void RestoreTransforms(const CObjectPositions& positions)
{
    for (const Kernel::CPtr<CObjectPosition>& position : positions) {
        CBaseDo* pObject = position->GetObject();
        if (!pObject)
            continue;
        pObject->SetTransform(position->GetTransform());
        if (position->GetTransparency())
            pObject->SetTransparency(*position->GetTransparency());
    }
}
