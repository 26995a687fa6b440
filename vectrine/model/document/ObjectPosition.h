// Where an object sat: its layer, its index there, its transform and (for
// filled objects) its transparency, so that undo records and page moves can
// put it back.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>
#include <vector>

class CLayer;
class CSpread;
class CSelection;

class CObjectPosition : public Kernel::CRefCount
{
public:
    CObjectPosition(const Q2DLtBase& transform, const CSpread& spread, CBaseDo* pObject);
    CObjectPosition(const CSpread& spread, CBaseDo* pObject);
    // Where the object was found already (a null layer for none).
    CObjectPosition(CBaseDo* pObject, CLayer* pLayer, int index);
    ~CObjectPosition() override;

    CBaseDo* GetObject() const { return m_pObject.Get(); }
    // The same, for code that sees the GDI headers, where GetObject is a macro.
    CBaseDo* GetSavedObject() const { return m_pObject.Get(); }
    CLayer* GetLayer() const { return m_pLayer.Get(); }
    int GetIndex() const { return m_nIndex; }
    const Q2DLtGeneral& GetTransform() const { return m_transform; }
    // The transparency it had (null for an object without one).
    const QuarnGDI::CFill* GetTransparency() const;
    int GetContainerValue() const { return m_nContainerValue; }

    // Back into its layer at its index (nothing without a layer).
    void Restore();

private:
    // The filled object's transparency: its own kept as a copy, the plain
    // one every such object shares not copied at all.
    void KeepTransparency(CBaseDo* pObject);

    CBaseDoPtr m_pObject;
    Kernel::CPtr<CLayer> m_pLayer;
    int m_nIndex { -1 };
    Q2DLtGeneral m_transform;
    std::unique_ptr<QuarnGDI::CFill> m_pTransparency;
    bool m_bPlainTransparency { false };
    int m_nContainerValue { 0 };
};

using CObjectPositions = std::vector<Kernel::CPtr<CObjectPosition>>;

// Appends a position for every selected object, in selection order.
void CaptureSelectionPositions(CObjectPositions& positions, const CSpread& spread, CSelection& selection);
// Puts every object with a layer back at its index there, as Restore in the
// order of the indices would (positions taken together before a removal
// give each object its own place again), but one merge per layer.
void RestorePositions(const CObjectPositions& positions);

// An object and the place in a layer it goes back to.
struct CLayerPlace {
    CLayer* pLayer { nullptr };
    int index { -1 };
    CBaseDo* pObject { nullptr };
};
// RestorePositions for places without a record each (those without a layer
// or an object are passed over); equal indices of a layer keep their order.
void RestoreLayerPlaces(const std::vector<CLayerPlace>& places);
// Gives every object its saved transform and transparency back.
void RestoreTransforms(const CObjectPositions& positions);
