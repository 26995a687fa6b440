// CBaseDo: the root of every drawing object a layer, a group or the selection
// holds. It owns what all objects share: the orientation transform, rotation
// and its centre, name and flags, the effects holder, the objects observing
// this one, extra connection points and a three-kind bounds cache (0 the
// geometry box, 1 with the line, 2 with effects and text). Coordinates are
// document units (72000 per inch); angles hundredths of a degree. A drawing
// may hold millions: what few objects have (a name, observers, connection
// points) lives in one holder made when first set.
#pragma once

#include "model/objects/ObjectsForward.h"

#include <Kernel/RefCount.h>
#include <Q2DArrayPoint.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <afx.h>
#include <atltypes.h>

#include <memory>
#include <vector>

class Q2DPolyPolyCurve;
class Q2DOutline;

class CBaseDo : public CObject, public Kernel::CRefCount
{
    DECLARE_DYNAMIC(CBaseDo)
public:
    // Flag word bits.
    enum { FlagHidden = 0, FlagLocked = 1 };
    // Observer notification codes.
    enum { NotifyDestroyed = 0, NotifyReplacing = 1, NotifyReplaced = 2, NotifyDetached = 3, NotifyAttached = 4,
           NotifySelectionChanged = 6 };
    // Context-menu ids shared by every class.
    enum { ContextNone = 32962, ContextMultiple = 32963, ContextDefault = 32967 };

    ~CBaseDo() override;

    void Serialize(CArchive& ar) override;

    virtual CString GetTypeName() const;
    virtual int GetContextId() const { return ContextDefault; }
    // The object's outline for drag feedback.
    virtual void AddOutline(Q2DPolyPolyCurve& curves) const;
    void GetExpandedOutline(Q2DOutline* pOutline, int precision) const;
    virtual void ConvertToCurves(CBaseDoVector& curves) const = 0;
    CDoContainer* GetParent() const { return m_pParent; }
    CDoContainer* GetContainer() { return GetDoContainer(); }
    const CDoContainer* GetContainer() const { return const_cast<CBaseDo*>(this)->GetDoContainer(); }
    virtual bool IsVisibleIn(QuarnGDI::CRenderContextStack* pStack) const;
    virtual bool IsDegenerate() const;
    virtual bool IsText() const { return false; }
    // Appends the centre and edge midpoints (all nine box points when asked),
    // then the extra connection points; returns how many box points.
    int GetSnapPoints(Q2DArrayPoint& points, bool all) const;
    virtual bool HasSnapPoints() const;
    virtual bool IsConnectable() const { return true; }
    virtual bool CanConnect() const { return m_canConnect != 0 && IsConnectable(); }
    virtual bool IsWebObject() const { return false; }
    virtual bool IsClosed() const { return false; }
    virtual bool HasLine() const { return false; }
    virtual const Q2DLtGeneral& GetTransform() const;
    virtual CRect GetLocalBox(bool withLine) const;
    virtual CPoint GetAnchorPoint() const;
    virtual CTextAtt* FindTextAtt() const { return GetTextAtt(); }
    virtual CTextAtt* GetTextAtt() const { return nullptr; }
    virtual bool HasStoryPermission(int) const { return false; }
    virtual bool Supports3dEffects() const { return true; }
    bool Is3dCapable() const { return Supports3dEffects(); }
    virtual bool SupportsEffects() const { return true; }
    bool IsEffectsCapable() const { return SupportsEffects(); }
    // The tool that selects this object, as the tools registered it for its class.
    CRuntimeClass* GetSelectToolClass() const;
    virtual QuarnGDI::CLineStyle* GetLineStyle() { return nullptr; }
    virtual const QuarnGDI::CLineStyle* GetLineStyle() const { return nullptr; }
    virtual void SetEffects(const CDoFX* pEffects);
    void SetEffectsOption(bool option);
    // The object's effects holder; the shared plain one while it has none of its own.
    const CDoFX* GetEffectsHolder() const;
    // Whether the object has an effects holder of its own (which then draws it).
    bool HasOwnEffectsHolder() const { return m_pFX != nullptr; }
    virtual CDo3dBaseEffects* Get3dEffects() { return nullptr; }
    virtual const CDo3dBaseEffects* Get3dEffects() const { return nullptr; }
    virtual void Set3dEffectsEnabled(bool) {}
    virtual void CopyConnections(const CBaseDo& other);
    virtual CBaseDo* CopyFrom(const CBaseDo& other);
    virtual void SetParent(CDoContainer* pParent, bool quiet);
    // Forgets the parent without telling the observers, for a holder that
    // releases its children silently: a child that lives on must not keep
    // pointing at a list that is gone.
    void ForgetParent(const CDoContainer* pParent)
    {
        if (m_pParent == pParent)
            m_pParent = nullptr;
    }
    // The nearest containing object (all: the outermost one); null in a layer.
    CBaseDo* GetOutermostContainer(bool all) const;

    // Attribute setters; containers pass them to their children.
    virtual bool SetLineStyle(const QuarnGDI::CLineStyle& style, unsigned long mask) = 0;
    virtual void SetLineFill(const QuarnGDI::CFill& fill) = 0;
    virtual void SetFill(const QuarnGDI::CFill& fill, bool text, bool selectionOnly) = 0;
    virtual void SetTransparency(const QuarnGDI::CFill& transparency) = 0;
    virtual void SetShade(int shade) = 0;
    virtual void AdjustShade(int percent) = 0;
    virtual void SetFillShade(int shade, bool text, bool selectionOnly) = 0;
    virtual void SetLineShade(int shade) = 0;
    virtual void SetTextAttributes(const CTextAtt& attributes, int mask) = 0;

    // Moves the object so that bounds kind 0 covers the rectangle.
    virtual void SetBounds(const CRect& rect);
    virtual void SetName(const CString& name) { StoreName(name); }
    virtual void SetFlag(int bit, bool on);
    virtual void SetTransform(const Q2DLtBase& transform) { m_transform = transform; }
    virtual void SetCanConnect(bool on) { m_canConnect = on ? 1 : 0; }
    virtual void SetCopyChildren(bool) {}

    // The whole drawing of the object, as its layer or container calls it.
    virtual void RenderEffects(QuarnGDI::CRenderContextStack* pStack);
    virtual void Render(QuarnGDI::CRenderContextStack* pStack) = 0;
    virtual void RenderText(QuarnGDI::CRenderContextStack*) {}
    // Drawing many small objects waits on memory more than it works, so a
    // layer asks the objects a few places ahead for what their drawing
    // reads: step 0 their own bytes, step 1 what they point at, step 2 what
    // that points at, each step asked once the one before has had time to
    // arrive. Hints only: nothing changes.
    void PrefetchForRender(int step) const;
    virtual bool HitTest(const CPoint& point, int tolerance) const;
    // Whether every point HitTest finds lies within bounds kind 2 grown by
    // the tolerance; a layer's spatial index offers any other object to
    // every hit test.
    virtual bool IsHitWithinBounds() const { return true; }
    virtual void AcceptVisitor(CObjectVisitor& visitor);
    virtual void AcceptVisitorLeaf(CObjectVisitor& visitor);
    virtual void AcceptAttributeVisitor(QuarnGDI::CColourVisitor& visitor);
    virtual void Transform(const Q2DLtGeneral& t);
    // A move by whole units is taken back by putting back what it changed:
    // SavePlacement appends that (false for an object a move changes in any
    // other way: a record keeps a copy of it instead) and RestorePlacement
    // puts it back, reading on from the position given. Only the kinds that
    // say so take part, never a kind derived from them. Of a transform whose
    // linear part a move leaves as it is (MovesOnlyItsOffset), only the
    // offset is kept.
    virtual bool SavePlacement(std::vector<double>&) const { return false; }
    virtual void RestorePlacement(const double*&) {}
    // Whether a move by whole units followed by the move back leaves the
    // object byte for byte as it was, so that a record of the move need keep
    // nothing of it (every offset a whole number, no centre the move unsets,
    // nothing else the move changes). Only the kinds that say so, never a
    // kind derived from them.
    virtual bool MovesBackExactly(const CSize&) const { return false; }
    // RestorePlacement after a move by the offset, keeping the bounds worked
    // out after the move, moved back, when they follow the move.
    void PutBackPlacement(const double*& from, const CSize& offset);
    // A move by whole units (the linear part exactly the identity, the
    // offsets whole numbers an int holds), and by how much.
    static bool IsWholeMove(const Q2DLtGeneral& t, CSize* pOffset = nullptr);
    // Whether the bounds are worked out and current.
    bool HasCurrentBounds() const { return m_boundsLevel == 2; }
    // Whether a move by the offset keeps the current bounds, moved (see
    // BoundsFollowMove).
    bool KeepsBoundsAcrossMove(const CSize& offset) const
    {
        return m_boundsLevel == 2 && BoundsFollowMove(offset);
    }
    virtual void TransformEffects(const Q2DLtGeneral& t);
    virtual void AddRotation(unsigned short angle);
    virtual void SetDocumentRoot(Story::CRoot*) {}
    virtual void Relayout();
    virtual void Toggle3dEffects(CRect* pInvalid, bool from);
    virtual void OnColourSchemeChanged() { InvalidateRendering(); }
    virtual void InvalidateCaches();
    void InvalidateAll();
    virtual void NotifyObservers(int code, void* pArg);
    virtual void OnObservedChange(CBaseDo*, int, void*) {}
    virtual CDoContainer* GetDoContainer() { return nullptr; }
    virtual void InvalidateRendering();

    // Bounds of kind 0..2, refreshed when the cache holds less.
    const CRect& GetBoundsRect(int kind) const
    {
        if (m_boundsLevel < kind)
            const_cast<CBaseDo*>(this)->RecalcBounds();
        return m_bounds[kind < 0 ? 0 : kind > 2 ? 2 : kind];
    }
    void RecalcBounds();
    // Asks memory ahead for what working out the bounds reads, a level of
    // pointers a step: 0 the object's own bytes (as PrefetchForRender(0),
    // which a caller uses for them: a call through the object waits for
    // them), 1 what they point at, 2 and 3 what that points at in turn, so
    // that a pass working out the bounds of many objects does not wait for
    // each read in turn. Hints only.
    virtual void PrefetchForBounds(int step) const;
    CPoint GetRotationCentre();
    void ResetRotationCentre();
    void SetRotationCentre(const CPoint& centre);
    bool IsRotationCentreSet() const { return m_centreSet; }
    // The centre as held, set or not, and putting it back so (an undo of a
    // change that unset it).
    const CPoint& GetHeldRotationCentre() const { return m_rotationCentre; }
    void RestoreRotationCentre(const CPoint& centre, bool set)
    {
        m_rotationCentre = centre;
        m_centreSet = set;
    }
    const CString& GetName() const;
    unsigned short GetRotation() const { return m_rotation; }
    DWORD GetFlags() const { return m_flags; }
    bool HasFlag(int bit) const { return (m_flags & (1u << bit)) != 0; }
    const Q2DArrayPoint& GetConnectionPoints() const;
    void SetConnectionPoints(const Q2DArrayPoint& points);
    const Q2DLtGeneral& GetOrientation() const { return m_transform; }
    void AddObserver(CBaseDo* pObserver);
    void RemoveObserver(CBaseDo* pObserver);
    void VisitObservers(CObjectVisitor& visitor);
    int GetObserverCount() const { return Observers() ? static_cast<int>(Observers()->size()) : 0; }
    const CBaseDoVector& GetObservers() const;
    bool HasLayerEffects() const;
    bool HasInnerLayerEffects() const;
    bool Has3dEffects() const;
    // What PrefetchForRender's steps 1 and 2 ask for; the object's own
    // bytes are asked for by the base.
    virtual void PrefetchHeld(int step) const;
    // A new object of the same class with this one's state; the caller owns it.
    CBaseDo* Clone() const;

    static int GetWireBoxLimit();

protected:
    CBaseDo();
    // What a move changes of every object: its transform and rotation centre
    // (false when it has effects, connection points or watching connectors,
    // which a move changes too).
    bool SaveBasePlacement(std::vector<double>& placement) const;
    void RestoreBasePlacement(const double*& from);
    // Whether a move by whole units changes no more of the transform than
    // its offset, byte for byte; keeping that offset and putting it back.
    static bool MovesOnlyItsOffset(const Q2DLtGeneral& t);
    static void SaveOffset(const Q2DLtGeneral& t, std::vector<double>& placement);
    static void RestoreOffset(Q2DLtGeneral& t, const double*& from);
    // Must store kinds 0, 1 and 2 in that order with SetCachedBounds.
    virtual void CalcBounds() = 0;
    void SetCachedBounds(int kind, const CRect& rect);
    // A move by whole units keeps the bounds worked out before it, moved by
    // it, when working them out again would give exactly those: Transform
    // takes them before it moves anything (BoundsBeforeMove) and gives them
    // back once everything is moved (KeepBoundsMoved).
    struct MovedBounds {
        bool kept { false };
        CRect bounds[3];  // already moved
    };
    MovedBounds BoundsBeforeMove(const Q2DLtGeneral& t) const;
    void KeepBoundsMoved(const MovedBounds& moved);
    // Whether bounds worked out again after a move by the offset are those
    // worked out before, moved by it: nothing about the outline, line or
    // effects depends on where the object stands. None by default.
    virtual bool BoundsFollowMove(const CSize&) const { return false; }
    // Whether the arithmetic that places, flattens and rounds an outline
    // within the box gives the same units, moved, after a move by the offset:
    // a double's steps are the same wherever the box lies in one binary
    // order of magnitude of one sign, on both sides of the move.
    static bool RoundsAlikeAcrossMove(const CRect& box, const CSize& offset);
    // The object's own part of MovesBackExactly: no effects, connection
    // points or watching connectors, whole offsets only, and a centre that
    // the move keeps within the coordinates.
    bool BaseMovesBackExactly(const CSize& offset) const;
    // Whether a transform's offsets stay whole numbers, exact through any
    // move by whole units and back.
    static bool HasWholeOffset(const Q2DLtGeneral& t);

private:
    void RebuildSnapBox();
    // Whether cached bounds of some kind are 1 unit or less across, where
    // the minimum given to an object with a parent may have changed them
    // (true while they are being worked out).
    bool BoundsMeetTheMinimum() const;
    // The holder, made when first changed; dropped again when it is plain.
    CDoFX& EffectsHolder();
    void DropDefaultEffectsHolder();

    // What few objects have, made when first set and dropped when empty.
    struct CRarelySet {
        CString name;
        std::unique_ptr<CBaseDoVector> pObservers;  // the connectors watching this object; null while none do
        std::unique_ptr<Q2DArrayPoint> pConnectionPoints;  // extra connection points; null while there are none
    };
    CRarelySet& Rare();
    void DropRareIfEmpty();
    CBaseDoVector* Observers() const { return m_pRare ? m_pRare->pObservers.get() : nullptr; }
    Q2DArrayPoint* ConnectionPoints() const { return m_pRare ? m_pRare->pConnectionPoints.get() : nullptr; }
    void SetObservers(std::unique_ptr<CBaseDoVector> pObservers);
    void StoreName(const CString& name);

    // Packed for a drawing of millions: the first int fills the reference
    // count's padding, the pointers and boxes follow, the small values end
    // it, leaving the padding after them to the derived classes.
    int m_canConnect { 1 };
    CDoFX* m_pFX { nullptr };  // null: no effects, scaled with the object
    Q2DLtGeneral m_transform;
    CRect m_bounds[3];
    // The outline's box in the object's orientation, the snap points' frame:
    // made when they are first asked for after the bounds changed.
    CRect m_snapBox { 0, 0, 0, 0 };
    CPoint m_rotationCentre { 0, 0 };
    CDoContainer* m_pParent { nullptr };
    std::unique_ptr<CRarelySet> m_pRare;
    DWORD m_flags { 0 };
    unsigned short m_rotation { 0 };
    signed char m_boundsLevel { -2 };
    bool m_centreSet { false };
    bool m_snapBoxCurrent { false };
    bool m_snapBoxTransformed { false };
};

// Reads a drawing object written with the archive's object writing.
CArchive& AFXAPI operator>>(CArchive& ar, CBaseDo*& pObject);
