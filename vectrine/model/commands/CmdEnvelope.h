// CCmdEnvelope: wraps the selected objects into an envelope container,
// unwraps a selected container, or gives a selected envelope another of the
// default envelope styles. Wrapping moves the objects from their layers into
// the container, which goes on top of the spread's current layer; unwrapping
// puts the container's children on the current layer in page coordinates.
// Undo puts every object back where it was, so a document comes back to the
// same form; the shape a style change replaced is kept and restored as it
// was, even when the user had shaped it by hand.
#pragma once

#include "model/commands/CmdSelection.h"

#include "model/document/ObjectPosition.h"
#include "model/objects/ObjectsForward.h"

#include <Kernel/Ptr.h>

#include <functional>

class CSpread;
class Q2DEnvelope;

class CCmdEnvelope : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdEnvelope)
public:
    enum Mode { Apply = 1, Remove = 2, ChangeStyle = 3 };

    CCmdEnvelope(int mode, int styleIndex);
    ~CCmdEnvelope() override;

    CString GetDescription(int maxLength) const override;
    bool IsEdit() const override { return true; }
    bool CanMerge(const QCCmd*) const override { return false; }
    QCCmd* Clone() const override;
    bool CanDoOn(const CSelection& selection) const override;
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    int GetMode() const { return m_mode; }
    int GetStyleIndex() const { return m_newIndex; }

protected:
    // Whether the style index names a style.
    virtual bool StyleExists() const;
    // The container of a new apply.
    virtual CBaseDoPtr NewContainer() const;
    // The object the style change works on inside the selected object (the
    // object itself or the first found in its children), or null.
    virtual CBaseDo* FindStyled(CBaseDo* pObject) const;
    // Records the styled object's present style, then sets the new one.
    virtual void SetStyle(CBaseDo* pStyled);
    // Puts back what SetStyle recorded.
    virtual void RestoreStyle(CBaseDo* pStyled);
    // Copies the settings into a clone made by a derived class.
    void CopySettingsTo(CCmdEnvelope& clone) const;

    int m_mode;
    int m_newIndex;
    int m_formerIndex { -1 };

private:
    // Runs a change of which objects exist inside the begin and end of a
    // structure change (false without a spread).
    static bool ChangeStructure(CSelection& selection, const std::function<void(CSpread&, int spread)>& change);
    void ApplyContainer(CSelection& selection);
    void RemoveContainer(CSelection& selection);
    // Undo of an apply and redo of a remove: the container off, the loose
    // objects back in their places.
    void PutBackLoose(CSelection& selection, const CObjectPositions& loose, const Kernel::CPtr<CObjectPosition>& container);
    // Undo of a remove and redo of an apply.
    void PutBackContainer(CSelection& selection, const CObjectPositions& loose, const Kernel::CPtr<CObjectPosition>& container);

    // The container (kept from an earlier removal, or made by the first apply).
    CBaseDoPtr m_container;
    // Where the loose objects were (apply: before wrapping; remove: after
    // unwrapping) and where the container was.
    CObjectPositions m_loose;
    Kernel::CPtr<CObjectPosition> m_containerPlace;
    // The styled object and the shape a style change replaced.
    CBaseDoPtr m_styled;
    Kernel::CPtr<Q2DEnvelope> m_formerEnvelope;
    bool m_done { false };
};
